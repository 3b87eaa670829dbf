/*
 * Sets up and stops the fuzzing process, and turns raw input into JSON trees for the harnesses.
 * The readers build on each other: treeAnswer() parses, answerObject() keeps only an object,
 * dataObject() only its "data" object, and a failure at one step leaves the later ones empty.
 */
#include "harness/harnessSupport.h"

#include "api/httpBody.h"
#include "text/jsonText.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>

namespace tovira::fuzz {

void prepareProcess() {
    // The static's initialiser runs once, so each harness can call this for every input at little
    // cost.
    static const bool prepared = [] {
        if (!QCoreApplication::instance()) {
            // QCoreApplication keeps references to argc and argv, so they must live as long as it
            // does.
            static int argc = 1;
            static char name[] = "tovira-fuzz";
            static char *argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
        QLoggingCategory::setFilterRules(QStringLiteral("tovira.*=false"));
        return true;
    }();
    Q_UNUSED(prepared);
}

void finding(const char *what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

TreeAnswer treeAnswer(std::string_view utf8, bool rereadMalformed) {
    const std::string_view text = http::withoutByteOrderMark(utf8);
    std::optional<boost::json::value> parsed = json::parse(text);
    // The second parse runs only after the first fails; if it fails too, the default kind NotJson
    // is returned.
    if (!parsed && rereadMalformed)
        parsed = json::parse(QString::fromUtf8(text.data(), qsizetype(text.size())).toStdString());
    if (!parsed)
        return {};
    if (!parsed->is_object())
        return {TreeAnswer::Kind::NotAnObject, {}};
    return {TreeAnswer::Kind::Object, std::move(parsed->get_object())};
}

std::optional<boost::json::object> answerObject(std::string_view utf8) {
    TreeAnswer answer = treeAnswer(utf8, true);
    if (answer.kind != TreeAnswer::Kind::Object)
        return std::nullopt;
    return std::move(answer.object);
}

std::optional<boost::json::object> dataObject(std::string_view utf8) {
    std::optional<boost::json::object> answer = answerObject(utf8);
    if (!answer)
        return std::nullopt;
    boost::json::value *data = answer->if_contains("data");
    if (!data || !data->is_object())
        return std::nullopt;
    return std::move(data->get_object());
}

} // namespace tovira::fuzz
