#pragma once

// A test process that ends on a deadly signal (an abort, a crash) first writes
// the stack of every one of its threads to standard error, by gdb attached to
// itself, and then ends as it would have: through the sanitizer's own report
// where one is built in, else by the same signal. A rare end of this kind on a
// busy machine then tells where it came from, in the log of that one run.

namespace testsupport {

void showStacksOnDeadlySignals();

} // namespace testsupport
