#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QSettings>
#include <atomic>
#include <memory>
#include <optional>

// The user's preferences: one INI file, every value stored as text in a fixed
// form (integers in decimal, reals with full precision, flags as "true"/"false",
// lists and maps as JSON text), so a value reads back with the type it was
// written with. Safe to use from several threads.
//
// Changes are written together soon after they are made (on the thread the
// object lives in); each write reports through saveResult. A change that could
// not be written stays in memory and goes out with the next write.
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
    // Writes every change now; false when the file could not be written.
    bool sync();

signals:
    void changed(const QString &key);
    void saveResult(bool saved);

private:
    void put(const QString &key, const QString &text);
    void scheduleSync();
    bool syncLocked();
    mutable QMutex m_lock;
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
    bool m_failed = false;
    std::atomic<bool> m_syncPending{false};
};
