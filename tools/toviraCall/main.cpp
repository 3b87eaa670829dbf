// tovira-call PATH [JSON]: sends one signed request to the configured back office with this
// device's stored authorisation key and prints the accepted answer as compact JSON.
#include "api/toviraApi.h"
#include "platform/preferences.h"
#include "settings/settings.h"
#include "text/jsonText.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <cstdio>

using namespace tovira;

namespace {

// Errors go to stderr, so stdout carries nothing but the answer. Returning 1 lets main end with
// "return fail(...)".
int fail(const QString &message) {
    std::fprintf(stderr, "tovira-call: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// The program name is argument 0, so the JSON is argument 2. Leaving it out means an empty object;
// nullopt is kept for text that does not parse.
std::optional<boost::json::value> parametersFrom(const QStringList &args) {
    if (args.size() < 3)
        return boost::json::value(boost::json::object());
    return json::parse(args.at(2).toStdString());
}

// Expects a result that was not accepted. The transport failure is tested first, since without an
// exchange there is no refusal to show.
QString refusalText(const ApiResult &result) {
    if (result.transportFailure)
        return QStringLiteral("back office unreachable: ") + *result.transportFailure;
    return result.refusal.isEmpty() ? QStringLiteral("the answer is not a JSON object") : result.refusal;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // The same names as the cash register, so the same preferences file is read.
    QCoreApplication::setOrganizationName(QStringLiteral("Tovira"));
    QCoreApplication::setApplicationName(QStringLiteral("tovira"));

    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2 || args.size() > 3 || args.at(1).isEmpty())
        return fail(
            QStringLiteral("usage: tovira-call PATH [JSON]   e.g. tovira-call users/get_user_by_token '{}'"));
    const std::optional<boost::json::value> params = parametersFrom(args);
    if (!params)
        return fail(QStringLiteral("the parameters are not valid JSON"));

    const Settings settings = Settings::load();
    // Checked before the key is loaded and the client built, so a host the settings reject is
    // never sent the authorisation key.
    if (const auto unsafe = settings.unsafeHostError())
        return fail(QStringLiteral("refusing to send: ") + *unsafe);

    const SettingsPreferences prefs(SettingsPreferences::defaultPath());
    ToviraAPI client(settings);
    client.authKey = prefs.getString(QStringLiteral("authKey"));

    // Runs an event loop until the request finishes, which is why the application object must
    // already exist.
    const ApiResult result = QCoro::waitFor(client.api(args.at(1), *params));
    // The envelope is dereferenced below, so a result that was not accepted has to leave here.
    if (!result.accepted())
        return fail(refusalText(result));
    const std::string answer = json::write(*result.envelope, json::KeyOrder::AsStored);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
