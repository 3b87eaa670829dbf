#pragma once
#include "catalogue/catalogueIndex.h"
#include "catalogue/productRowsModel.h"
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "dashboard/dashBoardDrawerState.h"
#include "dashboard/exciseLabelEntry.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tovira {

struct Product;

// The dashboard opens the keypad for the weight of a weighed product, and the cart; whatever the
// cart answers, it redraws.
// The cashier's home screen: loads the signed-in user and the catalogue into the shared state and
// shows the goods by category, in a grid of tiles or a list, with a search over name, code and
// barcode. A tap puts the product into the cart; the cart button shows the subtotal and opens the
// cart. The goods of every page and search come from one rows model over the catalogue index:
// changing the page, the search or the mode only refilters it.
class DashBoardActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString gridMode READ gridMode NOTIFY modeChanged)
    Q_PROPERTY(bool isGrid READ isGrid NOTIFY modeChanged)
    Q_PROPERTY(QStringList categoryNames READ categoryNames NOTIFY categoriesChanged)
    Q_PROPERTY(int currentCategory READ currentCategory NOTIFY categoriesChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchChanged)
    Q_PROPERTY(bool showsTabs READ showsTabs NOTIFY searchChanged)
    Q_PROPERTY(QAbstractItemModel *goods READ goods CONSTANT)
    Q_PROPERTY(bool cartEmpty READ cartEmpty NOTIFY cartChanged)
    Q_PROPERTY(QString cartText READ cartText NOTIFY cartChanged)
    Q_PROPERTY(QString refundBanner READ refundBanner NOTIFY cartChanged)
    Q_PROPERTY(tovira::ExciseLabelEntry *exciseEntry READ exciseEntry NOTIFY exciseEntryChanged)
    Q_PROPERTY(tovira::DashBoardDrawerState *drawer READ drawer CONSTANT)
public:
    // Goods that weigh are sold in thousandths of their unit.
    static constexpr int weightDecimals = 3;

    DashBoardActivityState(AppContext &context, const DashBoardArgs &args, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    // "0" list, "1" grid.
    QString gridMode() const { return m_gridMode; }
    bool isGrid() const { return m_gridMode == u"1"; }
    // The names of the category tabs, "Всі" first once the categories are loaded.
    QStringList categoryNames() const;
    int currentCategory() const { return m_currentCategory; }
    QString searchText() const { return m_searchText; }
    // The tabs go while a search text is typed: a search looks through every category.
    bool showsTabs() const { return m_searchText.isEmpty(); }
    QAbstractItemModel *goods() { return &m_goods; }
    const ProductRowsModel &goodsModel() const { return m_goods; }
    bool cartEmpty() const { return m_cartEmpty; }
    // "0.00" for an empty cart, otherwise the subtotal with two decimals and " грн".
    QString cartText() const { return m_cartText; }
    // While a refund is in the cart, the notice that says so; "" otherwise.
    QString refundBanner() const;
    // The open excise label dialog, or none.
    ExciseLabelEntry *exciseEntry() const { return m_exciseLabels.current(); }
    // The code of the weighed product whose weight was asked last.
    QString editedCode() const { return m_editedCode; }

    // Columns of the grid on a screen `width` logical pixels wide.
    static int gridColumns(qreal width);
    Q_INVOKABLE int columnsFor(qreal width) const { return gridColumns(width); }

    // Sets the view mode from the preference "grid" and, with `reload`, loads the user and the
    // catalogue side by side; without it shows the caches as they are. The view calls it once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectCategory(int index);
    Q_INVOKABLE void setSearchText(const QString &text);
    // The search field's close button.
    Q_INVOKABLE void clearSearch();
    // Enter in the search field, as a barcode scanner sends after the code: a text that is the
    // barcode or the code of exactly one product adds that product and empties the field.
    // Any other Enter does nothing.
    Q_INVOKABLE void submitSearch();
    // The view-mode button; the choice is kept as the preference "grid".
    Q_INVOKABLE void toggleGridMode();
    // A tap on a list row or a grid tile of the goods model.
    Q_INVOKABLE void tapProduct(int row);
    // The cart button: the cart, or "Чек пустий" while there is nothing to show.
    Q_INVOKABLE void openCart();
    // The side drawer: its header and its entries. When the catalogue it opened closes, the goods
    // are loaded again.
    DashBoardDrawerState *drawer() { return &m_drawer; }

    // Puts one more unit of the product into the cart: a piece counts up, a weighed product gets its
    // weight on the keypad, an excise product asks for the unit's label. The cart button pulses. A
    // refund that cannot take it says why and nothing changes.
    void addToCart(const Product &product);

    // The user load: session information, payment types, units and tax groups.
    QCoro::Task<> getuserapi();
    // The catalogue chain: products, then categories, then customers, each step starting the next.
    // The overlay stays up until it ends, however it ends.
    QCoro::Task<> getproductsapi();
    QCoro::Task<> getcategoriesapi();
    QCoro::Task<> getcustomersapi();

signals:
    // Play the cart button's pulse once: its text grows and shrinks back.
    void pulse();
    // Each group of properties redraws on its own, so a keystroke in the search does not
    // re-evaluate the tabs or the cart button.
    void loadingChanged();
    void modeChanged();
    void categoriesChanged();
    void searchChanged();
    void cartChanged();
    void exciseEntryChanged();

private:
    static QString emptyCartText() { return QStringLiteral("0.00"); }

    QCoro::Task<> showCart();
    // Loads the goods again once the catalogue screen the drawer opened closed: they may have been
    // added, edited or deleted there.
    void reloadGoods();
    void repeatAnimationOnce();

    // Whether the network is up; says "Помилка мережі" when it is not.
    QCoro::Task<bool> online();
    // online() for a step of the catalogue chain: without a network the load ends there. False too
    // when the screen went away meanwhile; then nothing of it is touched.
    QCoro::Task<bool> catalogueStepOnline();
    void setLoading(bool loading);
    void useIndex(std::shared_ptr<const CatalogueIndex> index);
    void refilter();
    QString selectedCategoryId() const;
    // Takes the cart figures again and redraws.
    void redraw();

    const bool m_reload;
    bool m_started = false;
    bool m_loading = true;
    QString m_gridMode = QStringLiteral("0");
    int m_currentCategory = 0;
    QString m_searchText;
    QString m_editedCode;
    bool m_cartEmpty = true;
    QString m_cartText = emptyCartText();
    ProductRowsModel m_goods;
    ExciseLabelQueue m_exciseLabels;
    DashBoardDrawerState m_drawer;
};

} // namespace tovira
