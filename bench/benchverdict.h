#pragma once

// The verdicts of the window benchmarks, apart from their measuring, so that
// what makes a figure "met" can be checked on its own (tests/bench).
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

// The memory of a process tree (the app and its helpers) against a baseline,
// by proportional set size: summed resident sets count each shared library
// once per process. No verdict while the memory of any process of either
// tree could not be read: the sum would leave it out.
inline Verdict treeMemory(double pssMb, double basePssMb, double goalAddedMb, int unread)
{
    if (unread != 0)
        return Verdict::None;
    return of(pssMb > 0 && basePssMb > 0 && pssMb - basePssMb <= goalAddedMb);
}

} // namespace BenchVerdict
