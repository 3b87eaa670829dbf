/*
 * Checks that OrderedMap returns its keys in insertion order and that lookup, removal, copying and
 * equality stay consistent with that order. The small slots pin down one rule at a time with a few
 * entries. The two large ones send the same calls through hundreds of keys, where removals leave
 * gaps among many stored entries, and compare the map with a plain list kept alongside. Each slot
 * builds its own maps, so nothing carries over.
 */
#include "config/orderedMap.h"
#include "support/testMain.h"

#include <QString>
#include <QTest>
#include <algorithm>
#include <random>

using namespace tovira;

using Map = OrderedMap<QString, int>;

namespace {

// Walks the map with its iterators instead of calling keys(), so that the two ways of reading the
// order can be checked separately.
QStringList keysByIteration(const Map &map) {
    QStringList keys;
    for (const auto &[key, value] : map)
        keys.append(key);
    return keys;
}

} // namespace

class TestOrderedMap : public QObject {
    Q_OBJECT
private slots:
    void keepsInsertionOrder() {
        Map map;
        map.insert("b", 1);
        map.insert("a", 2);
        map.insert("c", 3);
        map.insert("a", 20); // rewriting keeps the place
        // Indexing with an absent key appends it at the end; with a present key, as in the next
        // line, it reaches the stored value, so "b" goes from 1 to 2.
        map["d"] = 4;
        ++map["b"];
        QCOMPARE(keysByIteration(map), (QStringList{"b", "a", "c", "d"}));
        QCOMPARE(map.keys(), (QStringList{"b", "a", "c", "d"}));
        QCOMPARE(map.value("a"), 20);
        QCOMPARE(map.value("b"), 2);
        QCOMPARE(map.size(), 4);
    }

    void removedKeyComesBackAtTheEnd() {
        Map map{{"x", 1}, {"y", 2}, {"z", 3}};
        QVERIFY(map.remove("x"));
        // The result tells whether the key was there, so a second removal gives false and changes
        // nothing.
        QVERIFY(!map.remove("x"));
        QVERIFY(!map.contains("x"));
        QCOMPARE(map.find("x"), nullptr);
        QCOMPARE(map.value("x", -1), -1);
        // The old place is not kept: "x" was first and now follows "z".
        map.insert("x", 9);
        QCOMPARE(map.keys(), (QStringList{"y", "z", "x"}));
        QCOMPARE(map.size(), 3);
    }

    void findGivesTheStoredValue() {
        Map map{{"x", 1}};
        *map.find("x") = 5;
        // find returns a pointer into the map, not to a copy, so the 5 written through it shows up
        // here.
        QCOMPARE(map.value("x"), 5);
        map.clear();
        QVERIFY(map.isEmpty());
        QVERIFY(!map.contains("x"));
        // A cleared map must accept new entries, with no trace of the earlier key.
        map.insert("y", 1);
        QCOMPARE(map.keys(), QStringList{"y"});
    }

    // A copy has its own index: changing one must not reach into the other.
    void copiesAndMovesAreIndependent() {
        Map original{{"a", 1}, {"b", 2}};
        Map copy = original;
        // One removal, one rewrite and one addition: the copy becomes b=20, c=3 while the original
        // must still hold a=1, b=2.
        copy.remove("a");
        copy.insert("b", 20);
        copy.insert("c", 3);
        QCOMPARE(original.keys(), (QStringList{"a", "b"}));
        QCOMPARE(original.value("b"), 2);
        QCOMPARE(copy.keys(), (QStringList{"b", "c"}));

        Map assigned;
        // The target starts with an entry so that the assignment has to discard it.
        assigned.insert("old", 0);
        assigned = copy;
        copy.clear();
        QCOMPARE(assigned.keys(), (QStringList{"b", "c"}));
        QVERIFY(assigned.remove("b"));

        // From here on assigned is not read again; its remaining entry "c" must be findable and
        // removable in moved.
        Map moved = std::move(assigned);
        moved.insert("d", 4);
        QVERIFY(moved.remove("c"));
        QCOMPARE(moved.keys(), QStringList{"d"});
        QCOMPARE(moved.value("d"), 4);
    }

    // Hundreds of entries span several storage blocks: a reference taken early stays valid while the
    // map grows, and a removal in an early block keeps every later key findable and in order.
    void manyEntries() {
        OrderedMap<QString, QString> map;
        map.insert(QStringLiteral("k0"), QStringLiteral("v0"));
        // Kept across the 299 insertions below and read before the first removal.
        const QString *first = map.find(QStringLiteral("k0"));
        QStringList expected{QStringLiteral("k0")};
        for (int i = 1; i < 300; ++i) {
            map.insert(QStringLiteral("k%1").arg(i), QStringLiteral("v%1").arg(i));
            expected.append(QStringLiteral("k%1").arg(i));
        }
        QCOMPARE(*first, QStringLiteral("v0"));

        // Takes out the last key, the first and two from between, leaving 296 of 300.
        for (const int gone : {70, 0, 299, 128}) {
            QVERIFY(map.remove(QStringLiteral("k%1").arg(gone)));
            expected.removeOne(QStringLiteral("k%1").arg(gone));
        }
        QCOMPARE(map.keys(), expected);
        QCOMPARE(map.size(), expected.size());
        // Each value repeats its key's number, "k5" holding "v5", so a lookup that lands on a
        // wrong entry is noticed.
        for (const QString &key : expected)
            QCOMPARE(map.value(key), QString(key).replace(u'k', u'v'));

        map.insert(QStringLiteral("k70"), QStringLiteral("back"));
        QCOMPARE(map.keys().last(), QStringLiteral("k70"));
        OrderedMap<QString, QString> copy = map;
        QVERIFY(copy == map);
        map.clear();
        QCOMPARE(copy.value(QStringLiteral("k70")), QStringLiteral("back"));
        // expected was not given "k70" again, hence the extra one: 297 entries.
        QCOMPARE(copy.size(), expected.size() + 1);
    }

    // Random insertions, rewrites and removals over a few hundred keys, checked after each step
    // against a plain list: lookups, order and size must agree however the index's clusters form.
    void agreesWithAPlainListUnderRandomChanges() {
        Map map;
        QList<std::pair<QString, int>> model;
        // The iterator is good until the model next grows or shrinks, so each step searches
        // afresh.
        const auto modelFind = [&model](const QString &key) {
            return std::find_if(model.begin(), model.end(),
                                [&key](const auto &entry) { return entry.first == key; });
        };
        // A fixed seed yields the same sequence on each run, so a failure can be repeated.
        std::mt19937 random(20261215);
        for (int step = 0; step < 6000; ++step) {
            const QString key = QString::number(random() % 400);
            // About one step in three removes. With 400 possible keys, both removals of absent
            // keys and rewrites of present ones occur often.
            if (random() % 3 == 0) {
                const auto found = modelFind(key);
                QCOMPARE(map.remove(key), found != model.end());
                if (found != model.end())
                    model.erase(found);
            } else {
                map.insert(key, step);
                // A present key changes its value in place and an absent one goes to the end, the
                // same rule the map must follow.
                if (const auto found = modelFind(key); found != model.end())
                    found->second = step;
                else
                    model.append({key, step});
            }
            // The full comparison is slow, so it runs at steps 0, 500 and so on up to 5500, then
            // at each step from 5901 on.
            if (step % 500 == 0 || step > 5900) {
                QCOMPARE(map.size(), model.size());
                QStringList keys;
                for (const auto &[modelKey, value] : model) {
                    keys.append(modelKey);
                    QVERIFY(map.find(modelKey));
                    QCOMPARE(*map.find(modelKey), value);
                }
                QCOMPARE(map.keys(), keys);
            }
        }
        // The keys drawn above stop at 399, so these were never inserted and the search for them
        // must end without a match.
        for (int absent = 400; absent < 420; ++absent)
            QVERIFY(!map.contains(QString::number(absent)));
    }

    void equalityFollowsOrder() {
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // argument.
        QVERIFY((Map{{"a", 1}, {"b", 2}} == Map{{"a", 1}, {"b", 2}}));
        QVERIFY(!(Map{{"a", 1}, {"b", 2}} == Map{{"b", 2}, {"a", 1}}));
        QVERIFY(!(Map{{"a", 1}} == Map{{"a", 2}}));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestOrderedMap)
#include "tst_orderedMap.moc"
