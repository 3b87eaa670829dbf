#pragma once
#include "models/fieldReading.h"
#include <QList>
#include <QString>
#include <QUrl>
#include <boost/json/object.hpp>
#include <optional>

// Goods, categories, customers and the stock service's movements. Money, quantities and ids are
// texts as the back office sends them. A list wrapper is read from the whole answer object (its
// "data" member); one unreadable element makes the whole wrapper unreadable.
namespace tovira {

struct Product {
    QString code; // key of the product cache and of the cart
    QString id;
    QString name;
    QString quantity;
    QString barcode;
    QString code_uktzed;
    QString unit_id;
    QString units_name;
    QString units_code;
    QString is_weight; // "1" for weighed goods
    QString is_refund;
    QString categoryId;
    QString description;
    QString cur_adr_ostatok;
    QString minimum_stock;
    QString track; // "1" when the stock is tracked
    QString cost;
    QString priceRetailUAH; // "-1" or "" when no price is shown
    QString tax_group;
    std::optional<QString> image; // picture address on the image host

    // The text keys in reading order with the members they fill; "image" is read last, apart.
    static std::span<const fields::TextField<Product>> textFields();

    // `imageHost` is the base address of the product image host (scheme and host).
    static std::optional<Product> fromJson(const boost::json::object &object, const QUrl &imageHost,
                                           QString *error = nullptr);
    // Diagnostic form; nothing when `quantity` or `priceRetailUAH` is not a number or `unit_id` not
    // an integer. Members in their fixed order: write with json::KeyOrder::AsStored.
    std::optional<boost::json::object> toJson() const;
    bool operator==(const Product &) const = default;
};

struct Products {
    QList<Product> data;

    static std::optional<Products> fromJson(const boost::json::object &answer, const QUrl &imageHost,
                                            QString *error = nullptr);
    boost::json::object toJson() const; // {"products": count}
    bool operator==(const Products &) const = default;
};

struct Category {
    QString id; // key of the category map; "" for the dashboard's own "Всі"
    QString name;

    static std::span<const fields::TextField<Category>> textFields();
    static std::optional<Category> fromJson(const boost::json::object &object, QString *error = nullptr);
    bool operator==(const Category &) const = default;
};

// "data" is an object whose member values are the categories.
struct Categories {
    QList<Category> data;

    static std::optional<Categories> fromJson(const boost::json::object &answer, QString *error = nullptr);
    bool operator==(const Categories &) const = default;
};

struct Customer {
    QString id;
    QString name;
    QString tel;
    QString email;
    QString amount;   // account balance, possibly negative
    QString discount; // percent
    QString card;

    static std::span<const fields::TextField<Customer>> textFields();
    static std::optional<Customer> fromJson(const boost::json::object &object, QString *error = nullptr);
    bool operator==(const Customer &) const = default;
};

struct Customers {
    QList<Customer> data;

    static std::optional<Customers> fromJson(const boost::json::object &answer, QString *error = nullptr);
    bool operator==(const Customers &) const = default;
};

struct ProductStock {
    QString quantity;
    QString type; // "1" added, "2" sale, anything else removal
    QString sale_u_id;
    QString created_date_time;

    static std::optional<ProductStock> fromJson(const boost::json::object &object, QString *error = nullptr);
    bool operator==(const ProductStock &) const = default;
};

struct ProductStocks {
    QList<ProductStock> data;

    static std::optional<ProductStocks> fromJson(const boost::json::object &answer, QString *error = nullptr);
    bool operator==(const ProductStocks &) const = default;
};

// A balance movement of a customer: checked on reading, but only the count of them is used.
struct CustomerAmount {
    static std::optional<CustomerAmount> fromJson(const boost::json::object &object,
                                                  QString *error = nullptr);
    bool operator==(const CustomerAmount &) const = default;
};

struct CustomerAmounts {
    QList<CustomerAmount> data;

    static std::optional<CustomerAmounts> fromJson(const boost::json::object &answer,
                                                   QString *error = nullptr);
    bool operator==(const CustomerAmounts &) const = default;
};

} // namespace tovira
