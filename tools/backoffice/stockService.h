#pragma once
#include <QByteArray>
#include <QStringView>

class QUrlQuery;

namespace tovira::backoffice {

class Database;

// An answer of plain JSON, without the back office's envelope.
struct PlainAnswer {
    int httpStatus = 200;
    QByteArray json;
};

// The secondary stock service: a product's stock movements and a customer's balance movements, newest
// first, asked for without a token by the application named in the "pkgname" header. Movements come
// in pages of kPageSize; "offset" is the page number counted from 1 ("0" also gives the first page) and
// "limit" the number of pages in one answer. A product's movements are those its deliveries and
// write-offs recorded, and one for every check line that sold it (type "2") or took it back in a
// refund (type "1", added to stock), whose "sale_u_id" is the check's id.
class StockService {
public:
    static constexpr QByteArrayView kPackageName = "com.drumvale.tovira";
    static constexpr int kPageSize = 20;
    static constexpr int kMostPages = 10;

    explicit StockService(const Database &db)
        : m_db(db) {}

    // path is what follows "/prod/" ("productstock" or "customeramount"); pkgname the request's header.
    // Success is {"data":[...]}; a refusal is {"error":"<reason>"} with an HTTP status of 4xx.
    PlainAnswer answer(QStringView path, const QUrlQuery &query, const QByteArray &pkgname) const;

private:
    PlainAnswer productStock(const QUrlQuery &query) const;
    PlainAnswer customerAmounts(const QUrlQuery &query) const;

    const Database &m_db;
};

} // namespace tovira::backoffice
