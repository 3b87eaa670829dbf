#include "backoffice/httpEncoding.h"

#include <QList>
#include <stdexcept>
#include <zlib.h>

namespace tovira::backoffice {

namespace {

// zlib writes a gzip header and trailer instead of its own when 16 is added to the window bits.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;

// The quality of one listed coding ("gzip;q=0.5" gives 0.5); 1 when none is given.
double quality(const QList<QByteArray> &parameters) {
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters[i].trimmed();
        if (parameter.startsWith("q=") || parameter.startsWith("Q=")) {
            bool ok = false;
            const double q = parameter.mid(2).toDouble(&ok);
            return ok ? q : 0;
        }
    }
    return 1;
}

} // namespace

bool acceptsGzip(QByteArrayView acceptEncoding) {
    for (const QByteArray &coding : acceptEncoding.toByteArray().split(',')) {
        const QList<QByteArray> parameters = coding.split(';');
        const QByteArray name = parameters.first().trimmed().toLower();
        if ((name == "gzip" || name == "x-gzip" || name == "*") && quality(parameters) > 0)
            return true;
    }
    return false;
}

QByteArray gzip(QByteArrayView bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib: cannot start compressing");
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // The output holds the bound for the whole input, so one call finishes the stream.
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("zlib: compression did not finish");
    return out;
}

} // namespace tovira::backoffice
