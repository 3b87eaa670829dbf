/*
 * Checks two preference stores through the same string calls: one backed by an INI file, which a
 * second object must be able to read back, and one in memory that can be told to refuse writes.
 */
#include "platform/preferences.h"
#include "support/testMain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    // The INI store must keep the difference between an absent key and an empty text:
    // start-up routes on exactly that.
    void settingsStoreKeepsEmptyTextAndSurvivesReopen() {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        {
            // The inner scope destroys this store before the file is opened again, so the values
            // below must come from disk.
            SettingsPreferences prefs(path);
            QVERIFY(!prefs.getString("authKey").has_value());
            QVERIFY(prefs.setString("authKey", ""));
            QVERIFY(prefs.setString("username", "кася@shop.ua"));
            QVERIFY(prefs.setString("printBinded", "true"));
        }
        SettingsPreferences reopened(path);
        // A null and an empty QString compare equal, so what fails here is a missing value.
        QCOMPARE(reopened.getString("authKey"), std::optional<QString>(QString()));
        QCOMPARE(reopened.getString("username").value(), QString("кася@shop.ua"));
        QVERIFY(reopened.getBool("printBinded"));
        // "grid" was never written, so the answer follows the given default both ways.
        QVERIFY(!reopened.getBool("grid", false) && reopened.getBool("grid", true));
        reopened.clear();
        QVERIFY(reopened.keys().isEmpty());
    }

    void memoryStoreCanRefuseWrites() {
        MemoryPreferences prefs;
        prefs.failWrites = true;
        QVERIFY(!prefs.setString("username", "a"));
        QVERIFY(!prefs.getString("username"));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
