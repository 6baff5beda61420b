#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// The connection test's figures and how they are graded.
namespace SpeedTest {

struct Result
{
    double ping = 0;   // ms
    double jitter = 0; // ms
    double down = 0;   // Mbps
    double up = 0;     // Mbps
    bool operator==(const Result &) const = default;
};

enum class Lv { Ok, Warn, Bad };

QString lvName(Lv lv); // "ok", "warn", "bad"
std::optional<Lv> lvFromName(const QString &name);

Lv downLevel(double mbps);  // 25+ ok, 10+ warn, else bad
Lv pingLevel(double ms);    // below 100 ok, else bad
Lv jitterLevel(double ms);  // below 10 ok, else bad
// Bad when any figure is; else warn when the download is; else ok.
Lv overall(const Result &r);
// The text keys of the verdict's explanation and of the advice.
QString messageKey(const Result &r);
QString tipKey(const Result &r);

QString downText(double mbps); // "%.1f Mbps"
QString msText(double ms);     // "%.0f ms"

// The page's result text: a JSON object whose "ping", "jitter", "download" and
// "upload" are numbers; a figure that is missing, null, not a number or not
// finite counts as 0. Nothing when the text is not a JSON object.
std::optional<Result> parseResult(const QString &json);

// The preferred test server as the header names it (the page script holds the
// firm, the city and the tag it posts for it).
QString preferredLabel();

} // namespace SpeedTest
