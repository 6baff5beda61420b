// The playback engines against their bare libraries (see engine_bench.cpp).
//   xvfb-run -a taskset -c 2,3 build/bench/bench_engines [runs] [first|cpu|memory]
#include "engine_bench.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 100) : 10;
    return runEngineBench(QStringLiteral(LUMORA_MEDIA_DIR), runs, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
}
