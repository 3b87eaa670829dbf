// The envelope of every back-office answer and the records read from its "data": the account, a
// check (with the receipt laid out from it) and the shift.
#include "harness/fuzzTargets.h"
#include "harness/harnessSupport.h"

#include "api/httpBody.h"
#include "api/toviraApi.h"
#include "models/account.h"
#include "models/check.h"
#include "models/shift.h"
#include "receipt/receipt.h"
#include "settings/settings.h"

#include <iterator>

namespace tovira::fuzz {

namespace {

// The Content-Type an answer came with, chosen by the input's first byte.
const QByteArray contentTypes[] = {
    "application/json; charset=utf-8",     "application/json",
    "application/json; charset=\"UTF-8\"", "text/html; charset=windows-1251",
    "application/json; charset=koi8-u",    "application/json; charset=no-such-set",
};

// Cuts one mark at most, so two decodings that differ only in keeping a leading U+FEFF compare
// equal; a second mark stays and counts as text.
QString withoutLeadingMark(QString text) {
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

// A body named UTF-8 is handed on as it came; read as text it must say what bodyText says.
void checkBodyText(const QByteArray &body, const QByteArray &contentType, const QByteArray &utf8) {
    // Compared without regard to case, since the table spells the name both "utf-8" and "UTF-8"; a
    // body in another charset passes unchecked.
    if (http::charsetOf(contentType).compare("utf-8", Qt::CaseInsensitive) != 0)
        return;
    require(withoutLeadingMark(QString::fromUtf8(utf8)) ==
                withoutLeadingMark(http::bodyText(body, contentType)),
            "the UTF-8 body reads differently from its text");
}

// Takes the two outcomes apart: an accepted answer must carry the status and no refusal, while any
// other may have an empty refusal, but a filled one must match the client's own error text. That
// comparison needs the caller to have reset the text before judging.
void checkJudgement(ToviraAPI &api, const ApiResult &result) {
    require(!result.transportFailure, "judging an answer made a transport failure");
    if (result.accepted()) {
        // The envelope is read without a test of its own, so accepted() has to imply that there is
        // one.
        const boost::json::value *status = result.envelope->if_contains("status");
        require(status && status->is_string() && status->get_string() == "ok",
                "accepted without \"status\" \"ok\"");
        require(result.refusal.isEmpty(), "accepted with a refusal");
        return;
    }
    require(result.refusal.isEmpty() || result.refusal == api.err(), "the refusal differs from err()");
    require(result.refusal.isEmpty() || result.refusal.startsWith(QStringLiteral("api: ")),
            "a refusal without its \"api: \" prefix");
}

} // namespace

// The first byte picks the Content-Type and the rest is the body: 8 gives 8 % 6 = 2, the quoted
// "UTF-8" entry, and an input of one byte makes an empty body.
int fuzzEnvelope(const std::uint8_t *data, std::size_t size) {
    prepareProcess();
    // Without a first byte there is nothing to choose by, and size - 1 below would wrap round.
    if (size == 0)
        return 0;
    // One client serves every input of the process, so its state carries over from one run to the
    // next.
    static ToviraAPI api{Settings{}};
    const QByteArray &contentType = contentTypes[data[0] % std::size(contentTypes)];
    const QByteArray body = byteArrayOf(data + 1, size - 1);
    const QByteArray utf8 = http::utf8Body(body, contentType);
    checkBodyText(body, contentType, utf8);
    // Empties the error text an earlier input may have left, or checkJudgement could compare a
    // refusal with a stale one.
    api.err(QString());
    checkJudgement(api, api.judge(utf8));
    return 0;
}

// Input that yields no data object ends the run quietly; from there reading must give a user or
// account for its absence, which requireReason judges from the pair.
int fuzzAccount(const std::uint8_t *data, std::size_t size) {
    prepareProcess();
    const std::optional<boost::json::object> object = dataObject(bytesOf(data, size));
    if (!object)
        return 0;
    QString error;
    const std::optional<User> user = User::fromJson(*object, &error);
    requireReason(user, error);
    if (user)
        require(!user->toString().isEmpty(), "a user with no text form");
    return 0;
}

int fuzzCheck(const std::uint8_t *data, std::size_t size) {
    prepareProcess();
    const std::optional<boost::json::object> object = dataObject(bytesOf(data, size));
    if (!object)
        return 0;
    QString error;
    const std::optional<Check> check = Check::fromJson(*object, &error);
    requireReason(check, error);
    if (!check)
        return 0;
    // Kept apart from the reading's text, so that a refusal to write is judged by its own reason.
    QString writeError;
    const std::optional<boost::json::object> written = check->toJson(&writeError);
    requireReason(written, writeError);
    // Laid out whether or not toJson gave an object: a check that was read must have a receipt
    // even when it cannot be written back.
    const QList<PrinterCall> receipt =
        receiptOperations(*check, ReceiptOptions{QStringLiteral("tovira.example")});
    require(!receipt.isEmpty(), "a check with an empty receipt");
    return 0;
}

int fuzzShift(const std::uint8_t *data, std::size_t size) {
    prepareProcess();
    const std::optional<boost::json::object> object = dataObject(bytesOf(data, size));
    if (!object)
        return 0;
    QString error;
    const std::optional<Shift> shift = Shift::fromJson(*object, &error);
    requireReason(shift, error);
    // The count is checked only for a shift that was read; a refused one has been dealt with by
    // requireReason.
    if (shift)
        require(shift->toJson().size() == 13, "a shift's console form without its thirteen texts");
    return 0;
}

} // namespace tovira::fuzz
