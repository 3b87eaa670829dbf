/*
 * Turns the terminal's raw bytes into the JSON text that is passed on, and builds answers of the
 * same shape when the link fails. takeAnswerFrame collects chunks up to a NUL; resolveAnswer then
 * cleans and parses the text, replaces known error texts, empties the receipt and writes the
 * object back with its keys in stored order. What cannot be read becomes a failure answer marked
 * Unreadable, so callers get JSON text in either case.
 */
#include "jsonTerminal/terminalAnswer.h"

#include "jsonTerminal/terminalLog.h"
#include "text/jsonText.h"

#include <boost/json/object.hpp>
#include <utility>

namespace tovira::terminal {

namespace {

namespace bj = boost::json;

struct ResultCode {
    const char *code;
    const char *description;
};

// Codes the terminal reports with "error" true; any other code keeps the terminal's own text.
constexpr ResultCode resultCodes[] = {
    {"1001", "Транзакція скасована"},
    {"1002", "EMV-відмова"},
    {"1003", "Лог транзакцій заповнений. Потрібно закрити зміну"},
    {"1004", "Немає з'єднання з хостом"},
    {"1005", "Немає паперу в принтері"},
    {"1006", "Помилка криптографічних ключів"},
    {"1007", "Зчитувач картки не підключений"},
    {"1008", "Транзакція вже завершена"},
};

// The view does not own its bytes. A temporary QByteArray is enough in the assignments below,
// since the JSON value copies the text within the same statement.
bj::string_view toView(const QByteArray &utf8) {
    return {utf8.constData(), std::size_t(utf8.size())};
}

QString writeAnswer(const bj::object &answer) {
    return QString::fromStdString(json::write(answer, json::KeyOrder::AsStored));
}

// "params"."responseCode" as text; a number counts by its digits, a missing code as "1000".
std::string responseCode(const bj::object &params) {
    const bj::value *code = params.if_contains("responseCode");
    if (code && code->is_string())
        return std::string(code->get_string());
    if (code && code->is_int64())
        return std::to_string(code->get_int64());
    return "1000";
}

// Only a JSON boolean counts: the text "true" or the number 1 gives false, as does a missing key.
bool isTrue(const bj::object &object, bj::string_view key) {
    const bj::value *value = object.if_contains(key);
    return value && value->is_bool() && value->get_bool();
}

bool isBusy(const bj::object &params) {
    const bj::value *type = params.if_contains("msgType");
    return type && type->is_string() && type->get_string() == "deviceBusy";
}

// The table's text for a failure code, or nothing when the terminal's own text stays.
const char *resultCodeText(const bj::object &answer, const bj::object &params) {
    // Without "error" true the code is not looked at, so a successful answer keeps its own
    // description.
    if (!isTrue(answer, "error"))
        return nullptr;
    const std::string code = responseCode(params);
    for (const ResultCode &known : resultCodes)
        if (code == known.code)
            return known.description;
    return nullptr;
}

} // namespace

QString unreachableText(const QString &host) {
    return QStringLiteral("❌ Переконайтесь, що термінал у режимі 'Касове суміщення', підключений до "
                          "мережі і його IP: ") +
           host;
}

QString timeoutText() {
    return QStringLiteral("❌ Тайм-аут: Відсутня відповідь від терміналу");
}

QString closedText() {
    return QStringLiteral("❌ З'єднання з терміналом закрите без відповіді");
}

QString readFailureText(const QString &reason) {
    return QStringLiteral("⚠️ Помилка отримання даних: ") + reason;
}

// The "C" of "Cпробуйте" is the Latin capital letter, as the terminal's users know the text.
QString busyText() {
    return QStringLiteral("⚠️ Пристрій зайнято. Cпробуйте пізніше");
}

QString failureAnswer(const QString &description) {
    bj::object answer;
    answer["error"] = true;
    answer["errorDescription"] = toView(description.toUtf8());
    return writeAnswer(answer);
}

// Control characters go from inside the text too, not just its ends: JSON does not allow them raw
// within a string, so a line break in a value would fail the parse. "A\nB" becomes "AB".
QString stringifyResult(const QString &text) {
    QString cleaned = text;
    cleaned.remove(QLatin1Char('\n'))
        .remove(QLatin1Char('\r'))
        .remove(QLatin1Char('\t'))
        .remove(QChar(u'\0'));
    return cleaned.trimmed();
}

QString resolveResponse(const QString &text) {
    return resolveAnswer(text).text;
}

ResolvedAnswer resolveAnswer(const QString &text) {
    const auto unreadable = [](const QString &why) {
        return ResolvedAnswer{failureAnswer(readFailureText(why)), LinkFailure::Unreadable};
    };
    std::string reason;
    std::optional<bj::value> parsed = json::parse(stringifyResult(text).toStdString(), &reason);
    // Valid JSON that is not an object, such as an array, is turned down here too.
    if (!parsed || !parsed->is_object()) {
        qCWarning(lcTerminal).noquote() << "Unreadable terminal answer:" << QString::fromStdString(reason);
        return unreadable(QStringLiteral("відповідь терміналу не є об'єктом JSON"));
    }
    bj::object &answer = parsed->get_object();
    bj::value *params = answer.if_contains("params");
    if (!params || !params->is_object())
        return unreadable(QStringLiteral("у відповіді терміналу немає \"params\""));
    // Read "params" before the answer changes: adding a member may move the members it holds.
    const char *codeText = resultCodeText(answer, params->get_object());
    const bool busy = isBusy(params->get_object());
    // Set whether or not the terminal sent a receipt, so the member is always present in an answer
    // passed on.
    params->get_object()["receipt"] = "";
    // The text comes from the constant table, not from the answer, so the pointer outlives the
    // changes made to "params".
    if (codeText)
        answer["errorDescription"] = codeText;
    // Comes last so that it wins: an answer with code "1004" that also says "deviceBusy" ends up
    // with the busy text. "error" is set as well, since the terminal may not have set it.
    if (busy) {
        answer["error"] = true;
        answer["errorDescription"] = toView(busyText().toUtf8());
    }
    return {writeAnswer(answer), LinkFailure::None};
}

// With {"a": received before and a chunk of 1} followed by a NUL and xyz, the answer is {"a":1}
// and xyz is dropped. A chunk that starts with a NUL ends the answer with the bytes already held.
std::optional<QByteArray> takeAnswerFrame(QByteArray &received, QByteArrayView chunk) {
    const qsizetype end = chunk.indexOf('\0');
    if (end < 0) {
        received += chunk;
        return std::nullopt;
    }
    // Takes the bytes out and leaves `received` empty in one step, ready for the next answer.
    QByteArray frame = std::exchange(received, QByteArray());
    frame += chunk.first(end);
    return frame;
}

} // namespace tovira::terminal
