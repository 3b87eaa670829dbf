// Does on purpose what the sanitizer job exists to catch, so the job shows it still catches it with
// Qt's suppressions in force: `leak` forgets a record of this program from inside Qt's event loop,
// `overflow` overflows a signed integer. Built only with the sanitizers.
#include <QCoreApplication>
#include <QTimer>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

// Without the suppressions in force the canary proves nothing, so it then does nothing and fails.
bool suppressionsInForce() {
    const char *options = std::getenv("LSAN_OPTIONS");
    if (!options || !std::strstr(options, "suppressions=")) {
        std::printf("LSAN_OPTIONS names no suppressions file; nothing tried\n");
        return false;
    }
    std::printf("LSAN_OPTIONS: %s\n", options);
    return true;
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
