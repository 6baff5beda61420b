// The process's allocator settings: a frame-sized block that is freed goes
// back to the system, also after other large blocks came and went (glibc's
// own rule would keep it in the heap from then on).
#include "mallocarenas.h"

#include <QTest>
#include <cstdlib>
#include <cstring>

namespace {
// Read by nothing, so the compiler keeps the allocations it cannot see used.
void *volatile g_keep = nullptr;
} // namespace

class TestMallocArenas : public QObject
{
    Q_OBJECT
private slots:
    void largeBlocksGoBackWhenFreed()
    {
        limitMallocArenas();
        constexpr size_t Frame = 1920 * 1080 * 3 / 2; // one 1080p picture, 4:2:0
        for (int round = 0; round < 4; ++round) {
            void *frame = std::malloc(Frame);
            QVERIFY(frame);
            g_keep = frame;
            std::memset(frame, round, Frame);
            // Something small allocated after it, as the next frame's
            // metadata is: a block in the heap under it could not shrink away.
            void *small = std::malloc(64);
            QVERIFY(small);
            g_keep = small;
            const size_t mappedWhileLive = mallinfo2().hblkhd;
            const size_t freeBefore = mallinfo2().fordblks;
            std::free(frame);
            const struct mallinfo2 after = mallinfo2();
            QVERIFY2(after.hblkhd + Frame <= mappedWhileLive, "the frame was not a mapping of its own");
            QVERIFY2(after.fordblks < freeBefore + Frame / 2, "the freed frame stayed in the heap");
            std::free(small);
        }
    }
};

QTEST_APPLESS_MAIN(TestMallocArenas)
#include "tst_mallocarenas.moc"
