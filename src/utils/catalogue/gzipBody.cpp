#include "gzipBody.h"

#include <zlib.h>

namespace tovira {

namespace {

constexpr int gzipWindow = 16 + MAX_WBITS; // the gzip wrapper, not zlib's own
constexpr qsizetype chunk = 64 * 1024;
// A few kilobytes may unpack to gigabytes; no answer of ours comes near this.
constexpr qsizetype largestBody = 256 * 1024 * 1024;

class Inflater {
public:
    Inflater() { m_ready = inflateInit2(&m_stream, gzipWindow) == Z_OK; }
    ~Inflater() {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    std::optional<QByteArray> run(QByteArrayView body) {
        if (!m_ready || body.isEmpty())
            return std::nullopt;
        QByteArray out;
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.data()));
        m_stream.avail_in = uInt(body.size());
        for (;;) {
            const qsizetype written = out.size();
            if (written > largestBody)
                return std::nullopt;
            out.resize(written + chunk);
            m_stream.next_out = reinterpret_cast<Bytef *>(out.data() + written);
            m_stream.avail_out = uInt(chunk);
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            out.resize(out.size() - qsizetype(m_stream.avail_out));
            if (status == Z_STREAM_END) {
                if (m_stream.avail_in == 0)
                    return out;
                if (inflateReset(&m_stream) != Z_OK) // another member follows
                    return std::nullopt;
            } else if (status != Z_OK) {
                return std::nullopt; // damaged, or cut short (Z_BUF_ERROR with no input left)
            }
        }
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

} // namespace

std::optional<QByteArray> gunzip(QByteArrayView body) {
    return Inflater().run(body);
}

} // namespace tovira
