#pragma once

// The verdicts of the window benchmarks, apart from their measuring, so that
// what makes a figure "met" can be checked on its own (tests/bench).
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace BenchVerdict {

enum class Verdict { Met, NotMet, None };

inline const char *text(Verdict v)
{
    switch (v) {
    case Verdict::Met:
        return "met";
    case Verdict::NotMet:
        return "NOT met";
    case Verdict::None:
        break;
    }
    return "no verdict";
}

inline Verdict of(bool met) { return met ? Verdict::Met : Verdict::NotMet; }

// A play measured over a window of time: how far the movie's clock went, and
// the pictures that arrived and the frames drawn in that window.
struct PlayWindow
{
    double seconds = 0;  // the window's length
    double played = 0;   // the movie's seconds played in it
    int pictures = 0;    // pictures received from the engine
    int drawn = 0;       // frames drawn by the window
};

// A play's processor time says nothing of a player that stalled, ended or
// dropped most of its pictures: it is cheap because it does not play. Empty
// when at least 90 % of the window played and pictures both arrived and were
// drawn at 90 % or more of the movie's rate `movieFps`; otherwise what fell
// short, in words.
inline QString playShortfall(const PlayWindow &w, double movieFps)
{
    if (!(w.seconds > 0) || !(movieFps > 0))
        return QStringLiteral("no window measured");
    QStringList out;
    if (!(w.played >= 0.9 * w.seconds))
        out << QStringLiteral("%1 s of the movie played in %2 s").arg(w.played, 0, 'f', 1).arg(w.seconds, 0, 'f', 0);
    // A picture received but not drawn costs nothing to draw: the lower of the two rates counts.
    const double rate = std::min(w.pictures, w.drawn) / w.seconds;
    if (!(rate >= 0.9 * movieFps))
        out << QStringLiteral("%1 pictures a second drawn of the movie's %2")
                   .arg(rate, 0, 'f', 1)
                   .arg(movieFps, 0, 'f', 0);
    return out.join(QStringLiteral("; "));
}

// The app's play against a bare VideoOutput of the same item in the same run:
// met when both played their windows (playShortfall) and the app's processor
// time is at most `ratio` times the bare one's.
inline Verdict playCost(const PlayWindow &app, double appCost, const PlayWindow &bare, double bareCost,
                        double movieFps, double ratio)
{
    const bool played = playShortfall(app, movieFps).isEmpty() && playShortfall(bare, movieFps).isEmpty();
    return of(played && bareCost > 0 && appCost >= 0 && appCost <= ratio * bareCost);
}

// The middle value (the mean of the two middle ones); -1 when there is none.
inline double median(QList<double> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The times to the first picture of `tries` tries in the app and in the
// minimal player opening the same address: met when every try drew its
// picture on both sides and the app's median is at most `ratio` times the
// minimal player's. A try that never drew would otherwise just drop out of
// the median.
inline Verdict firstPicture(const QList<double> &app, const QList<double> &minimal, int tries, double ratio)
{
    if (tries <= 0 || app.size() != tries || minimal.size() != tries)
        return Verdict::NotMet;
    const double m = median(minimal);
    return of(m > 0 && median(app) <= ratio * m);
}

// The memory a process tree (the app and its helpers) adds to a baseline's,
// by proportional set size (summed resident sets count each shared library
// once per process): `addedPssMb` holds, for each round, the tree's less the
// baseline's of the same round; met when their median is within the goal. No
// verdict while the memory of any process of either tree could not be read:
// the sum would leave it out.
inline Verdict treeMemory(const QList<double> &addedPssMb, double goalAddedMb, int unread)
{
    if (unread != 0)
        return Verdict::None;
    return of(!addedPssMb.isEmpty() && median(addedPssMb) <= goalAddedMb);
}

// The memory libVLC's play adds over the process's level before it against
// the desktop engine's, in MB: met when both were measured and libVLC's is at
// most `ratio` times the desktop engine's.
inline Verdict playMemory(double vlcAddedMb, double systemAddedMb, double ratio)
{
    return of(systemAddedMb > 0 && vlcAddedMb >= 0 && vlcAddedMb <= ratio * systemAddedMb);
}

} // namespace BenchVerdict
