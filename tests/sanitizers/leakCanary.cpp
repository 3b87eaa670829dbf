// Does on purpose what the sanitizer job exists to catch, so the job shows it still catches it with
// Qt's suppressions in force: `leak` forgets a record of this program from inside Qt's event loop,
// `overflow` overflows a signed integer. Built only with the sanitizers.
#include "canaryOptions.h"

#include <QCoreApplication>
#include <QTimer>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// A size that shows in LeakSanitizer's report ("Direct leak of 4242 byte(s)").
struct ForgottenRecord {
    char bytes[4242];
};

void forgetARecord() {
    auto *record = new ForgottenRecord;
    std::memset(record->bytes, 7, sizeof record->bytes);
    std::printf("forgot a record at %p\n", static_cast<void *>(record));
}

int overflowASum(int start) {
    int sum = start;
    sum += INT_MAX;
    return sum;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (!suppressionsInForce())
        return 1;
    if (arguments.contains(QStringLiteral("overflow"))) {
        std::printf("sum %d\n", overflowASum(argc));
        return 0;
    }
    QTimer::singleShot(0, &app, [&app] {
        forgetARecord();
        app.quit();
    });
    return app.exec();
}
