#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QSettings>
#include <memory>
#include <optional>

// The user's preferences: one INI file, every value stored as text in a fixed
// form (integers in decimal, reals with full precision, flags as "true"/"false",
// lists and maps as JSON text), so a value reads back with the type it was
// written with. Safe to use from several threads.
class Prefs : public QObject
{
    Q_OBJECT
public:
    // `path` empty: the platform's per-user location for "Lumora".
    explicit Prefs(const QString &path = {}, QObject *parent = nullptr);
    ~Prefs() override;

    bool contains(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    QString string(const QString &key, const QString &fallback) const;
    std::optional<qint64> integer(const QString &key) const;
    qint64 integer(const QString &key, qint64 fallback) const;
    std::optional<double> real(const QString &key) const;
    double real(const QString &key, double fallback) const;
    bool boolean(const QString &key, bool fallback) const;
    // A list or map stored as JSON text; nothing when absent or not JSON.
    std::optional<QJsonArray> jsonArray(const QString &key) const;
    std::optional<QJsonObject> jsonObject(const QString &key) const;

    void setString(const QString &key, const QString &value);
    void setInteger(const QString &key, qint64 value);
    void setReal(const QString &key, double value);
    void setBool(const QString &key, bool value);
    void setJson(const QString &key, const QJsonArray &value);
    void setJson(const QString &key, const QJsonObject &value);
    void remove(const QString &key);

    // Keys that begin with `prefix`.
    QStringList keys(const QString &prefix = {}) const;
    void sync();

signals:
    void changed(const QString &key);

private:
    void put(const QString &key, const QString &text);
    mutable QMutex m_lock;
    std::unique_ptr<QSettings> m_settings;
};
