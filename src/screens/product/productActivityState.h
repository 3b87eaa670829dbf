#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "models/catalogue.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <utility>

namespace tovira {

// The product form: adds a product ("catalog/product_add"), changes one ("catalog/product_update",
// keeping its code) or deletes one ("catalog/product_delete", after a question). The category, unit and
// tax group are chosen from the user's lists in dialogs. The shared goods are kept in step: an edit
// or a delete changes the cache at once (the dashboard's search and the cart's lines, prices and units
// follow it), an add reloads the goods behind the closed form. The form closes with "" after a save or
// a delete.
class ProductActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString buttonText READ buttonText CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString price READ price WRITE setPrice NOTIFY changed)
    Q_PROPERTY(QString barcode READ barcode WRITE setBarcode NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString uktzed READ uktzed WRITE setUktzed NOTIFY changed)
    Q_PROPERTY(QString categoryText READ categoryText NOTIFY changed)
    Q_PROPERTY(bool categoryChosen READ categoryChosen NOTIFY changed)
    Q_PROPERTY(QString unitText READ unitText NOTIFY changed)
    Q_PROPERTY(QString taxGroupText READ taxGroupText NOTIFY changed)
public:
    // One choice as shown: the name and what it keeps.
    struct Choice {
        QString shown;
        QString id;
        bool operator==(const Choice &) const = default;
    };
    // The three choice dialogs.
    enum class Chooser { Category, Unit, TaxGroup };
    Q_ENUM(Chooser)

    ProductActivityState(AppContext &context, const ProductFormArgs &args, QObject *parent = nullptr);

    QString title() const;
    bool editing() const { return m_product.has_value(); }
    QString buttonText() const;
    bool loading() const { return m_loading; }
    QString name() const { return m_name; }
    QString price() const { return m_price; }
    QString barcode() const { return m_barcode; }
    QString description() const { return m_description; }
    QString uktzed() const { return m_uktzed; }
    void setName(const QString &text) { setText(m_name, text); }
    // Each edit of the price goes through the money filter (utils/decimalTextInputFormatter.h): an
    // edit it refuses leaves the price as it was; a comma becomes a point.
    void setPrice(const QString &text);
    static constexpr int priceDecimals = 2;
    void setBarcode(const QString &text) { setText(m_barcode, text); }
    void setDescription(const QString &text) { setText(m_description, text); }
    void setUktzed(const QString &text) { setText(m_uktzed, text); }

    // The choices as shown, with their empty displays.
    QString categoryText() const;
    bool categoryChosen() const { return !m_category.id.isEmpty(); }
    QString unitText() const;
    QString taxGroupText() const;
    const Choice &category() const { return m_category; }
    const Choice &unit() const { return m_unit; }
    const Choice &taxGroup() const { return m_taxGroup; }

    // A choice dialog: its title and its buttons ({"shown", "id"} each), in the user's order.
    Q_INVOKABLE QString chooserTitle(tovira::ProductActivityState::Chooser chooser) const;
    Q_INVOKABLE QVariantList choices(tovira::ProductActivityState::Chooser chooser) const;
    QList<Choice> choiceList(Chooser chooser) const;
    // A button of that dialog tapped.
    Q_INVOKABLE void choose(tovira::ProductActivityState::Chooser chooser, int index);

    // What a save sends, in order: "code" first for an edit, then the eight fields.
    QList<std::pair<QString, QString>> saveQuery() const;

    // The button: checks and saves (productapi).
    Q_INVOKABLE void save();
    // The delete button of an edit: asks, then deletes.
    Q_INVOKABLE void remove();

private:
    void setText(QString &field, const QString &text);
    void setLoading(bool loading);
    QCoro::Task<> productapi();
    QCoro::Task<> deleteProduct();
    QCoro::Task<bool> online();
    // The cached product after an edit: the form's values in the fields it owns, the unit's name
    // with its code.
    Product edited() const;
    // The cached product after an edit the back office accepted: the product it answered with (its
    // own price text, unit name, unit id and weighing), or else edited().
    Product saved(const std::optional<Product> &answered) const;

    std::optional<Product> m_product;
    bool m_loading = false;
    QString m_name;
    QString m_price;
    QString m_barcode;
    QString m_description;
    QString m_uktzed;
    Choice m_category;
    Choice m_unit;
    Choice m_taxGroup;
};

} // namespace tovira

Q_DECLARE_METATYPE(tovira::ProductActivityState::Choice)
