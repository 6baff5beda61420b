#pragma once

#include <QObject>
#include <QString>
#include <functional>

class Prefs;

// The one volume and mute setting every player shares, kept in the preferences
// (`lum.volume`, `lum.muted`). A stored volume is taken as it is; the engines
// get it limited to 0...1.
class VolumeStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY changed)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
public:
    static constexpr const char *VolumeKey = "lum.volume";
    static constexpr const char *MutedKey = "lum.muted";

    // `muteText`: the text of the muted label in the interface language.
    VolumeStore(Prefs *prefs, std::function<QString()> muteText, QObject *parent = nullptr);

    double volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    // Each change is stored at once, then announced.
    void setVolume(double v);
    void setMuted(bool m);

    // The symbol name of the mute button.
    QString icon() const;
    // "75 %", or the muted text.
    QString label() const;
    Q_INVOKABLE void toggleMute();
    // Moves the volume by `step`, limited to 0...1; a step up unmutes.
    Q_INVOKABLE void change(double step);

    // What the engines get: 0...1 (a stored value that is not a number counts as 1).
    double effectiveVolume() const;
    // libVLC's volume: 0 when muted, else the effective volume in whole per cent.
    int vlcVolume() const;

signals:
    void changed();

private:
    Prefs *m_prefs;
    std::function<QString()> m_muteText;
    double m_volume = 1.0;
    bool m_muted = false;
};
