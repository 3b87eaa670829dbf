#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "models/listItem.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <utility>

namespace tovira {

// The day's operations from the back office ("Чеки"), under a date heading at every change of date,
// in the order they came. A tap on an operation opens its check. A load that fails leaves what is
// shown as it was: the list replaced only by one that arrived, the empty day's text only after the back
// office said so.
class SalesActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString emptyStateText READ emptyStateText NOTIFY changed)

public:
    static inline const QString emptyText = QStringLiteral("За сьогодні операцї відсутні");
    static inline const QString loadFailedText = QStringLiteral("Не вдалось отримати продажі");

    explicit SalesActivityState(AppContext &context);

    bool loading() const { return m_loading; }
    bool empty() const { return m_items.isEmpty(); }
    const QList<ListItem> &items() const { return m_items; }
    // One map a row: "kind" ("heading", "sale" or "other") and the texts it shows.
    QVariantList rows() const;

    // The first load, when the view opens.
    Q_INVOKABLE void start();
    // The list pulled down: the day's operations loaded afresh, in place of those shown once they came.
    Q_INVOKABLE void refresh();
    // What shows in place of an empty list: the empty day's text once a load said so, else that the
    // operations could not be loaded.
    QString emptyStateText() const;
    // A tap there: back to the dashboard from an empty day; another try after a failed load.
    Q_INVOKABLE void tapEmptyState();
    // A tap on row `index`: the check view of that operation.
    Q_INVOKABLE void openSale(int index);

    QCoro::Task<> getsalesapi();

private:
    // The operations of a load that arrived, in place of those shown.
    void show(const QList<Sale> &sales);
    QCoro::Task<> showSale(Sale sale);
    void setLoading(bool loading);

    bool m_loading = false;
    bool m_loaded = false; // a load arrived: an empty list is an empty day
    QList<ListItem> m_items;
    QString m_lastHeading;
    QList<std::pair<QString, QString>> m_query; // "limit", "offset"
};

} // namespace tovira
