/*
 * Turns a printer job's bytes back into text lines, images, QR payloads and an ordered event list
 * that tests can compare. A cursor walks the bytes; each step handles one command or one character
 * and moves the cursor past it. Code page, alignment and bold persist between steps and shape the
 * text that follows. The first command that cannot be read stops the walk, leaving an error beside
 * whatever was decoded before it.
 */
#pragma once
// A small ESC/POS reader for the tests, with its own code page tables built from the
// Unicode layout of the pages, so a fault in the printer's tables cannot hide itself.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace printertest {

struct RasterImage {
    int widthBytes = 0;
    int height = 0;
    QByteArray rows;
    // Rows are packed eight dots to a byte, leftmost dot in the highest bit: x = 10 reads byte 1
    // of its row with mask 0x20. The caller must keep x and y inside the image, as nothing is
    // checked here.
    bool dotAt(int x, int y) const {
        return (uchar(rows.at(y * widthBytes + x / 8)) & (0x80 >> (x % 8))) != 0;
    }
};

struct DecodedJob {
    // What happened, in order: "line <text>", "reset", "page <n>", "align <n>", "bold <n>", "feed <n>",
    // "qr model <n>", "qr size <n>", "qr level <n>", "qr print", "image <w>x<h>", "cut", "status <n>",
    // "drawer <m> <t1> <t2>" (ESC p: pin 2 is m 0, pin 5 is m 1; the pulse times in 2 ms steps).
    QStringList events;
    // This list and the two below grow together in endLine(), so one index describes the same line
    // in all three.
    QStringList lines;
    // Each line as the paper shows it: its alignment (0 left, 1 centre, 2 right) and bold type.
    QList<int> alignments;
    QList<bool> bolds;
    // Stored QR data lands here and adds no event; the event list shows just the print that
    // follows.
    QList<QByteArray> qrPayloads;
    QList<RasterImage> images;
    // Empty when the whole job was read. Otherwise the other fields still hold what came before
    // the failure.
    QString error; // a command cut short or unknown
};

// 0xC0 to 0xFF follow Unicode order, so 0xE0 becomes U+0430. Other letters need their own case,
// and a byte not listed becomes U+FFFD, which makes a wrong byte visible in the compared text.
inline QChar windows1251(uchar b) {
    if (b >= 0xC0)
        return QChar(0x0410 + (b - 0xC0));
    switch (b) {
    case 0xA8:
        return QChar(0x0401); // Ё
    case 0xB8:
        return QChar(0x0451); // ё
    case 0xAA:
        return QChar(0x0404); // Є
    case 0xBA:
        return QChar(0x0454); // є
    case 0xAF:
        return QChar(0x0407); // Ї
    case 0xBF:
        return QChar(0x0457); // ї
    case 0xB2:
        return QChar(0x0406); // І
    case 0xB3:
        return QChar(0x0456); // і
    case 0xA5:
        return QChar(0x0490); // Ґ
    case 0xB4:
        return QChar(0x0491); // ґ
    case 0xB9:
        return QChar(0x2116); // №
    case 0x97:
        return QChar(0x2014); // em dash
    default:
        return QChar(0xFFFD);
    }
}

// The alphabet is split here: 0x80 to 0xAF gives U+0410 to U+043F, and the rest resumes at 0xE0,
// so 0xE1 is U+0441. From 0xF0 the table is indexed directly: 0xF2 gives U+0490.
inline QChar cp1125(uchar b) {
    if (b >= 0x80 && b <= 0xAF)
        return QChar(0x0410 + (b - 0x80));
    if (b >= 0xE0 && b <= 0xEF)
        return QChar(0x0440 + (b - 0xE0));
    static const char16_t last[] = {0x0401, 0x0451, 0x0490, 0x0491, 0x0404,
                                    0x0454, 0x0406, 0x0456, 0x0407, 0x0457};
    if (b >= 0xF0 && b <= 0xF9)
        return QChar(last[b - 0xF0]);
    if (b == 0xFC)
        return QChar(0x2116); // №
    return QChar(0xFFFD);
}

class TestDecoder {
public:
    // ESC t numbers: 44 is CP1125, 46 and 73 are Windows-1251 (Epson's and the POS-58/80 firmware's).
    static DecodedJob decode(const QByteArray &bytes) {
        TestDecoder decoder(bytes);
        decoder.run();
        return decoder.m_job;
    }

private:
    explicit TestDecoder(const QByteArray &bytes)
        : m_bytes(bytes) {}

    // Counts from the cursor, current byte included. It has to pass before at() reads that far,
    // because QByteArray::at() requires a valid index.
    bool has(int count) const { return m_at + count <= m_bytes.size(); }
    uchar at(int offset) const { return uchar(m_bytes.at(m_at + offset)); }

    // Alignment and bold are sampled at the line feed, not at the first character: bold switched
    // off before the feed records the whole line as not bold.
    void endLine() {
        m_job.lines << m_line;
        m_job.alignments << m_alignment;
        m_job.bolds << m_bold;
        m_job.events << QStringLiteral("line ") + m_line;
        m_line.clear();
    }

    // Bytes below 0x80 read the same on any page. Higher ones depend on the last ESC t; after a
    // reset, page 0 turns them into U+FFFD, so a job that forgets to select its page shows up.
    QChar character(uchar b) const {
        if (b < 0x80)
            return QChar(b);
        if (m_page == 44)
            return cp1125(b);
        if (m_page == 46 || m_page == 73)
            return windows1251(b);
        return QChar(0xFFFD);
    }

    // Handlers move the cursor after success, so the reported position is the first byte of the
    // failing command. Returning false ends the loop in run().
    bool fail(const QString &why) {
        m_job.error = why + QStringLiteral(" at byte %1").arg(m_at);
        return false;
    }

    bool escape() {
        if (!has(2))
            return fail(QStringLiteral("ESC cut short"));
        const uchar command = at(1);
        // Reset is two bytes long and is handled before the three-byte check, so it may end a job.
        if (command == '@') {
            m_job.events << QStringLiteral("reset");
            m_page = 0;
            m_alignment = 0;
            m_bold = false;
            m_at += 2;
            return true;
        }
        if (command == 'p')
            return drawerKick();
        if (!has(3))
            return fail(QStringLiteral("ESC %1 cut short").arg(QChar(command)));
        const int n = at(2);
        // Doubles as the list of accepted commands; one outside it fails before any state changes.
        const QHash<uchar, QString> names{{'t', "page"}, {'a', "align"}, {'E', "bold"}, {'d', "feed"}};
        if (!names.contains(command))
            return fail(QStringLiteral("unknown ESC %1").arg(command));
        if (command == 't')
            m_page = n;
        else if (command == 'a')
            m_alignment = n;
        else if (command == 'E')
            m_bold = n == 1;
        m_job.events << names.value(command) + QStringLiteral(" %1").arg(n);
        m_at += 3;
        return true;
    }

    // ESC p m t1 t2
    bool drawerKick() {
        if (!has(5))
            return fail(QStringLiteral("ESC p cut short"));
        if (at(2) > 1 && at(2) != '0' && at(2) != '1')
            return fail(QStringLiteral("ESC p on no drawer pin: %1").arg(at(2)));
        // The pin may come as a number or as an ASCII digit; the remainder maps 48 to 0 and 49 to
        // 1, so both forms give the same event.
        m_job.events << QStringLiteral("drawer %1 %2 %3").arg(at(2) % 48).arg(at(3)).arg(at(4));
        m_at += 5;
        return true;
    }

    bool qrFunction() {
        if (!has(7))
            return fail(QStringLiteral("GS ( k cut short"));
        // The length is low byte first and counts from the byte after it. Storing 10 characters
        // gives length 13: two selector bytes, one parameter byte and the text. The body is then
        // 11 bytes, mid(1) drops the parameter, and the cursor moves 18.
        const int length = at(3) + 256 * at(4);
        if (!has(5 + length) || at(5) != '1')
            return fail(QStringLiteral("GS ( k body cut short"));
        const uchar function = at(6);
        const QByteArray body = m_bytes.mid(m_at + 7, length - 2);
        if (function == 0x41)
            m_job.events << QStringLiteral("qr model %1").arg(body.at(0) - '0');
        else if (function == 0x43)
            m_job.events << QStringLiteral("qr size %1").arg(int(body.at(0)));
        else if (function == 0x45)
            m_job.events << QStringLiteral("qr level %1").arg(int(body.at(0)));
        else if (function == 0x50)
            m_job.qrPayloads << body.mid(1);
        else if (function == 0x51)
            m_job.events << QStringLiteral("qr print");
        else
            return fail(QStringLiteral("unknown QR function %1").arg(function));
        m_at += 5 + length;
        return true;
    }

    bool raster() {
        if (!has(8) || at(2) != '0')
            return fail(QStringLiteral("GS v 0 cut short"));
        RasterImage image;
        image.widthBytes = at(4) + 256 * at(5);
        image.height = at(6) + 256 * at(7);
        // Width is in bytes, height in dots: 48 by 2 means 96 data bytes, a 104-byte command and
        // the event "image 384x2".
        const int size = image.widthBytes * image.height;
        if (!has(8 + size))
            return fail(QStringLiteral("raster data cut short"));
        image.rows = m_bytes.mid(m_at + 8, size);
        m_job.images << image;
        m_job.events << QStringLiteral("image %1x%2").arg(image.widthBytes * 8).arg(image.height);
        m_at += 8 + size;
        return true;
    }

    bool group() {
        if (!has(2))
            return fail(QStringLiteral("GS cut short"));
        if (at(1) == '(' && has(3) && at(2) == 'k')
            return qrFunction();
        if (at(1) == 'v')
            return raster();
        if (at(1) == 'V' && has(4) && at(2) == 'B') {
            m_job.events << QStringLiteral("cut");
            m_at += 4;
            return true;
        }
        return fail(QStringLiteral("unknown GS %1").arg(at(1)));
    }

    bool step() {
        const uchar b = at(0);
        if (b == 0x1B)
            return escape();
        if (b == 0x1D)
            return group();
        // If fewer than three bytes remain, this falls through and is reported as a stray control
        // byte.
        if (b == 0x10 && has(3) && at(1) == 0x04) {
            m_job.events << QStringLiteral("status %1").arg(at(2));
            m_at += 3;
            return true;
        }
        if (b == '\n')
            endLine();
        else if (b < 0x20)
            return fail(QStringLiteral("control byte %1").arg(b));
        else
            m_line += character(b);
        ++m_at;
        return true;
    }

    void run() {
        while (m_at < m_bytes.size() && step()) {
        }
        // Text still waiting for its line feed is an error, unless an earlier one is already
        // recorded and should stay the one reported.
        if (!m_line.isEmpty() && m_job.error.isEmpty())
            m_job.error = QStringLiteral("text without a line feed: ") + m_line;
    }

    QByteArray m_bytes;
    int m_at = 0;
    int m_page = 0;
    int m_alignment = 0;
    bool m_bold = false;
    QString m_line;
    DecodedJob m_job;
};

} // namespace printertest
