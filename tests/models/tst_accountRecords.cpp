/*
 * Checks how a signed-in user is read from JSON and how users and terminals are turned into text.
 * JSON literals go through objectOf into User::fromJson, which gives an optional user and, on
 * request, an error message that starts with the path of the offending value. One test reads a
 * complete user and compares the kept fields. A data-driven pair feeds in small documents that are
 * accepted or refused as a whole. The last test builds records by hand and fixes the exact wording
 * of toString.
 */
#include "models/account.h"
#include "support/testMain.h"

#include <QTest>
#include <boost/json/parse.hpp>

using namespace tovira;

namespace {

// The literal has to be well-formed JSON with an object at the top. boost::json::parse throws on
// malformed text, so a typo in a row cannot pass for a refused user.
boost::json::object objectOf(const char *json) {
    return boost::json::parse(json).as_object();
}

// A signed-in user as the back office sends it, with a distinct value in every kept field.
const char *fullUser = R"({
    "id": "u7", "email": "kasa@shop.ua", "org_id": "o3", "name": "Олена", "sname": "Коваль",
    "cashiername": "Каса 1", "tin": "1234567890",
    "current_terminal": {
        "id": "t9", "terminal_no": "4000123", "label": "Каса на Подолі", "num_fiscal": "F-55",
        "fiscal_mode": "1", "ordernum": "12", "org_id": null, "param_show_receipt": "1",
        "address": {"label": "вул. Сагайдачного, 1", "phone": "+380441234567", "id": "s1", "type": null}
    },
    "org": {"paytypes": [
        {"id": "cash", "label": "Готівка", "fiscal": "0", "code": "0", "module": ""},
        {"id": "p2", "label": "Картка", "fiscal": "1", "code": "1", "module": "pos_terminal_privat"}
    ]},
    "units": {"z": {"units_code": "2009", "units_name": "шт"}, "a": {"units_code": "0301", "units_name": "кг"}},
    "tax_groups": {"7": {"group_id": "7", "group_name": "ПДВ", "tax_letters": "А", "tax_prc": "20",
                         "excise_prc": "0"},
                   "1": {"group_id": "1", "group_name": "Акциз", "tax_letters": "Б", "tax_prc": "20",
                         "excise_prc": "5"}}
})";

} // namespace

class TestAccountRecords : public QObject {
    Q_OBJECT
private slots:
    void fullUserFillsEveryField() {
        const auto user = User::fromJson(objectOf(fullUser));
        // A failed QVERIFY returns from the test, so the lines below never dereference an empty
        // optional.
        QVERIFY(user);
        QCOMPARE(user->id, "u7");
        QCOMPARE(user->email, "kasa@shop.ua");
        QCOMPARE(user->orgId, "o3");
        QCOMPARE(user->name, "Олена");
        QCOMPARE(user->sname, "Коваль");
        QCOMPARE(user->cashiername, "Каса 1");
        QCOMPARE(user->tin, "1234567890");

        const Terminal &terminal = user->currentTerminal;
        QCOMPARE(terminal.id, "t9");
        QCOMPARE(terminal.terminalNo, "4000123");
        QCOMPARE(terminal.label, "Каса на Подолі");
        QCOMPARE(terminal.numFiscal, "F-55");
        QCOMPARE(terminal.fiscalMode, "1");
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The address also holds an "id" and a null "type", which do not stop it from
        // equalling a store built from label and phone alone.
        QCOMPARE(terminal.address, (Store{"вул. Сагайдачного, 1", "+380441234567"}));

        // The size is compared first because the two lookups by index need both elements to exist.
        QCOMPARE(user->paytypes.size(), 2);
        QCOMPARE(user->paytypes[0], (PaymentType{"cash", "Готівка", "0", "0", ""}));
        QCOMPARE(user->paytypes[1], (PaymentType{"p2", "Картка", "1", "1", "pos_terminal_privat"}));

        // Member order, not name order: "z" before "a", "7" before "1".
        QCOMPARE(user->units, (QList<Unit>{{"2009", "шт"}, {"0301", "кг"}}));
        QCOMPARE(user->tax_groups,
                 (QList<TaxGroup>{{"7", "ПДВ", "А", "20", "0"}, {"1", "Акциз", "Б", "20", "5"}}));
    }

    // `readable` false: the whole user is refused and the message starts with `errorPath`.
    void edgeCases_data() {
        // The two counts matter in readable rows only; refused rows carry 0 there as filler.
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("errorPath");
        QTest::addColumn<int>("unitCount");
        QTest::addColumn<int>("payTypeCount");

        QTest::newRow("only an empty org") << R"({"org": {}})" << true << "" << 0 << 0;
        // The row above reads with nothing but an empty "org", so this member is required while
        // the rest may be missing.
        QTest::newRow("no org") << "{}" << false << "org:" << 0 << 0;
        QTest::newRow("org null") << R"({"org": null})" << false << "org:" << 0 << 0;
        QTest::newRow("org an array") << R"({"org": []})" << false << "org:" << 0 << 0;
        // For a terminal, null and the empty text both stand for none, while a non-empty text or a
        // number is refused.
        QTest::newRow("terminal the empty text")
            << R"({"current_terminal": "", "org": {}})" << true << "" << 0 << 0;
        QTest::newRow("terminal null") << R"({"current_terminal": null, "org": {}})" << true << "" << 0 << 0;
        QTest::newRow("terminal a text")
            << R"({"current_terminal": "t1", "org": {}})" << false << "current_terminal:" << 0 << 0;
        QTest::newRow("terminal a number")
            << R"({"current_terminal": 3, "org": {}})" << false << "current_terminal:" << 0 << 0;
        QTest::newRow("store the empty text")
            << R"({"current_terminal": {"address": ""}, "org": {}})" << true << "" << 0 << 0;
        // An array is refused even when empty, and the path names each level down to the store.
        QTest::newRow("store an array") << R"({"current_terminal": {"address": []}, "org": {}})" << false
                                        << "current_terminal.address:" << 0 << 0;

        QTest::newRow("id number in user") << R"({"id": 5, "org": {}})" << false << "id:" << 0 << 0;
        QTest::newRow("id number in terminal")
            << R"({"current_terminal": {"id": 5}, "org": {}})" << false << "current_terminal.id:" << 0 << 0;
        QTest::newRow("id number in store") << R"({"current_terminal": {"address": {"id": 5}}, "org": {}})"
                                            << false << "current_terminal.address.id:" << 0 << 0;
        // Positions in the path count from zero: the first element reads well, so the message
        // names [1].
        QTest::newRow("id number in payment type") << R"({"org": {"paytypes": [{"id": "a"}, {"id": 5}]}})"
                                                   << false << "org.paytypes[1].id:" << 0 << 0;
        // Units and tax groups sit in objects, so the path carries the member name where a list
        // would give a position.
        QTest::newRow("id number in unit")
            << R"({"org": {}, "units": {"kg": {"id": 5}}})" << false << "units.kg.id:" << 0 << 0;
        QTest::newRow("id number in tax group")
            << R"({"org": {}, "tax_groups": {"1": {"id": 5}}})" << false << "tax_groups.1.id:" << 0 << 0;
        // The type of a value is checked even when the record has no field for it.
        QTest::newRow("kept-out ordernum a number") << R"({"current_terminal": {"ordernum": 7}, "org": {}})"
                                                    << false << "current_terminal.ordernum:" << 0 << 0;
        QTest::newRow("text field a boolean")
            << R"({"email": true, "org": {}})" << false << "email:" << 0 << 0;
        QTest::newRow("text field an object") << R"({"tin": {}, "org": {}})" << false << "tin:" << 0 << 0;

        // The unit is counted whatever its member name is, and its missing "units_name" is no
        // error.
        QTest::newRow("one unit, its name unused")
            << R"({"org": {}, "units": {"anything": {"units_code": "2009"}}})" << true << "" << 1 << 0;
        QTest::newRow("units null") << R"({"org": {}, "units": null})" << true << "" << 0 << 0;
        QTest::newRow("units an array") << R"({"org": {}, "units": []})" << false << "units:" << 0 << 0;
        QTest::newRow("unit not an object")
            << R"({"org": {}, "units": {"kg": "2009"}})" << false << "units.kg:" << 0 << 0;
        QTest::newRow("tax groups an array")
            << R"({"org": {}, "tax_groups": [{}]})" << false << "tax_groups:" << 0 << 0;
        QTest::newRow("paytypes null") << R"({"org": {"paytypes": null}})" << true << "" << 0 << 0;
        QTest::newRow("paytypes an object")
            << R"({"org": {"paytypes": {"1": {}}}})" << false << "org.paytypes:" << 0 << 0;
        QTest::newRow("payment type not an object")
            << R"({"org": {"paytypes": [{}, 3]}})" << false << "org.paytypes[1]:" << 0 << 0;
        // An empty object is a complete payment type, and null is accepted for a text.
        QTest::newRow("two payment types")
            << R"({"org": {"paytypes": [{}, {"module": null}]}})" << true << "" << 0 << 2;
    }

    void edgeCases() {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QFETCH(QString, errorPath);
        QFETCH(int, unitCount);
        QFETCH(int, payTypeCount);

        QString error;
        // The temporary from toUtf8 lives until the end of this full expression, which is long
        // enough because the parsed object holds its own copy of the text.
        const auto user = User::fromJson(objectOf(json.toUtf8().constData()), &error);
        QCOMPARE(user.has_value(), readable);
        if (!readable) {
            // Only the path is compared, so the rest of the wording may change. The colon matters:
            // "org:" does not match a message about "org.paytypes[1]:".
            QVERIFY2(error.startsWith(errorPath), qPrintable(error));
            return;
        }
        // A successful read must leave the message untouched.
        QVERIFY(error.isEmpty());
        QCOMPARE(user->units.size(), unitCount);
        QCOMPARE(user->paytypes.size(), payTypeCount);
        // Whatever was left out reads as the empty text.
        QCOMPARE(user->currentTerminal.terminalNo, "");
        // No readable row fills in a terminal number, a store or a user id, so these checks hold
        // for each of them. A new readable row that sets one would fail here.
        QCOMPARE(user->currentTerminal.address, Store{});
        QCOMPARE(user->id, "");
    }

    void textForms() {
        // The values follow the order of the struct's fields, in which "F-55" comes before "0";
        // toString prints these two the other way round.
        Terminal terminal{"t9", "4000123", "Каса", "F-55", "0", {"Поділ", "+380"}};
        const QString terminalText =
            "Terminal:toString()--- id: t9, terminalNo: 4000123 address: Store label: "
            "Поділ, phone: +380,  label: Каса, fiscalMode: 0,  numFiscal: F-55 ";
        QCOMPARE(terminal.toString(), terminalText);

        // cashiername stays unset on purpose: the expected text then has two spaces after
        // "cashiername:", one on either side of the empty value.
        User user;
        user.id = "u7";
        user.email = "a@b.ua";
        user.orgId = "o3";
        user.name = "Олена";
        user.sname = "Коваль";
        user.tin = "123";
        user.currentTerminal = terminal;
        // The user's text embeds the terminal's text unchanged, including its trailing space.
        QCOMPARE(user.toString(),
                 "User.toString(): id: u7, email: a@b.ua orgId: o3 name: Олена sname: Коваль "
                 "cashiername:  tin: 123 currentTerminal: " +
                     terminalText);
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, or the test's
// meta-object code is missing at link time.
TOVIRA_TEST_GUILESS_MAIN(TestAccountRecords)
#include "tst_accountRecords.moc"
