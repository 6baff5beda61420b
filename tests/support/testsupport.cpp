/*
 * Gives tests the path of the folder their holder owns.
 */
#include "testsupport.h"

namespace TestSupport {

QString freshDir(QTemporaryDir &holder)
{
    return holder.path();
}

} // namespace TestSupport
