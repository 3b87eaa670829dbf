/*
 * Turns a byte stream into readable lines. Incoming bytes collect in m_pending, and step looks at
 * the front of it, passes commands to a handler by their lead byte and gets back the number of
 * bytes used. Text gathers in m_line until a line feed, a cut, a feed or a picture prints it, and
 * finished lines wait in m_out until read or finish hands them over. Bold, alignment, code page
 * and QR settings last from one read to the next, so a job needs one reader of its own, with
 * finish called last.
 */
#include "printer/escPosReader.h"

#include <utility>

namespace tovira::printersim {

namespace {

constexpr uchar LF = 0x0A;
constexpr uchar CR = 0x0D;
constexpr uchar HT = 0x09;
constexpr uchar ESC = 0x1B;
constexpr uchar GS = 0x1D;
constexpr uchar DLE = 0x10;
constexpr uchar FS = 0x1C;
constexpr uchar EOT = 0x04;

// The cast matters where char is signed: 0x80 and above would otherwise come out negative and
// spoil comparisons, lengths and table indexes. Callers check the size first.
uchar byteAt(QByteArrayView bytes, qsizetype at) {
    return uchar(bytes.at(at));
}

// Low byte first: 2C 01 is 44 + 256 * 1 = 300.
int word(QByteArrayView bytes, qsizetype at) {
    return byteAt(bytes, at) + 256 * byteAt(bytes, at + 1);
}

QString hex(uchar byte) {
    return QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

// Answers to DLE EOT n: printer, offline cause, error cause, paper roll sensor.
char statusByte(uchar request, bool paperOut) {
    switch (request) {
    case 1:
        return 0x16;
    case 4:
        // The two answers differ in bits 5 and 6 (0x72 is 0x12 + 0x60). Request 4 is the one whose
        // answer depends on paperOut.
        return paperOut ? 0x72 : 0x12;
    default:
        return 0x12;
    }
}

} // namespace

EscPosReader::EscPosReader(PrinterModel model, bool paperOut)
    : m_model(std::move(model))
    , m_paperOut(paperOut) {}

QStringList EscPosReader::read(const QByteArray &bytes, QByteArray *replies) {
    m_pending += bytes;
    qsizetype at = 0;
    while (at < m_pending.size()) {
        // The view points into m_pending, so no handler may change that buffer; the bytes used are
        // removed after the loop.
        const qsizetype used = step(QByteArrayView(m_pending).sliced(at), replies);
        // An incomplete command stays at the front and is tried again from its first byte when
        // more arrives. Handlers must therefore return 0 before they change any state.
        if (used == 0)
            break;
        at += used;
    }
    m_pending.remove(0, at);
    return std::exchange(m_out, {});
}

QStringList EscPosReader::finish() {
    if (!m_line.isEmpty())
        note(QStringLiteral("text never ended by a line feed: ") + std::exchange(m_line, {}));
    if (!m_pending.isEmpty())
        note(QStringLiteral("a command cut short: %1 bytes from %2")
                 .arg(m_pending.size())
                 .arg(hex(m_pending.at(0))));
    m_pending.clear();
    return std::exchange(m_out, {});
}

qsizetype EscPosReader::step(QByteArrayView bytes, QByteArray *replies) {
    const uchar first = byteAt(bytes, 0);
    switch (first) {
    case ESC:
        return escape(bytes);
    case GS:
        return group(bytes);
    case DLE:
        return deviceControl(bytes, replies);
    case FS:
        return bytes.size() < 2 ? 0 : 2;
    case LF:
        printLine();
        return 1;
    // Ignored, so that CR LF ends one line and not two.
    case CR:
        return 1;
    case HT:
        addCharacter(' ');
        return 1;
    default:
        if (first < 0x20)
            note(QStringLiteral("control byte ") + hex(first));
        else
            addCharacter(first);
        return 1;
    }
}

qsizetype EscPosReader::escape(QByteArrayView bytes) {
    if (bytes.size() < 2)
        return 0;
    const uchar command = byteAt(bytes, 1);
    if (command == '@') {
        reset();
        return 2;
    }
    if (command == '2')
        return 2;
    if (command == 'p')
        return drawerKick(bytes);
    // These commands take one parameter byte. Those without a branch below are still listed, so
    // that their parameter is skipped and not printed as text.
    if (!QByteArrayView("taEd!-GMJ3R{V U").contains(char(command))) {
        note(QStringLiteral("unknown command ESC ") + hex(command));
        return 2;
    }
    if (bytes.size() < 3)
        return 0;
    const uchar n = byteAt(bytes, 2);
    if (command == 't')
        m_page = n;
    else if (command == 'a')
        m_alignment = n % 48; // 0..2 or '0'..'2'
    else if (command == 'E')
        m_bold = (n & 1) != 0;
    else if (command == 'd')
        feed(n);
    return 3;
}

// ESC p m t1 t2: m 0 or 48 is the drawer port's pin 2, 1 or 49 its pin 5; the pulse in 2 ms steps.
qsizetype EscPosReader::drawerKick(QByteArrayView bytes) {
    if (bytes.size() < 5)
        return 0;
    const uchar pin = byteAt(bytes, 2);
    if (pin % 48 > 1) {
        note(QStringLiteral("drawer kick on no pin: ") + hex(pin));
        return 5;
    }
    // For example, 1B 70 00 19 FA gives pin 2, 50 ms on and 500 ms off.
    note(QStringLiteral("drawer kick: pin %1, %2 ms on, %3 ms off")
             .arg(pin % 48 == 0 ? 2 : 5)
             .arg(2 * byteAt(bytes, 3))
             .arg(2 * byteAt(bytes, 4)));
    return 5;
}

qsizetype EscPosReader::group(QByteArrayView bytes) {
    if (bytes.size() < 2)
        return 0;
    const uchar command = byteAt(bytes, 1);
    if (command == '(')
        return qrFunction(bytes);
    if (command == 'v')
        return raster(bytes);
    if (command == 'k')
        return barcode(bytes);
    if (command == 'L' || command == 'W')
        return bytes.size() < 4 ? 0 : 4;
    if (bytes.size() < 3)
        return 0;
    if (command == 'V') {
        // From 65 on, the cut carries one more byte: 1D 56 00 is complete with three, 1D 56 42 00
        // needs four.
        const qsizetype length = byteAt(bytes, 2) >= 65 ? 4 : 3;
        if (bytes.size() < length)
            return 0;
        if (!m_line.isEmpty())
            printLine();
        note(QStringLiteral("cut"));
        return length;
    }
    if (!QByteArrayView("!BhwHfrab").contains(char(command)))
        note(QStringLiteral("unknown command GS ") + hex(command));
    return 3;
}

qsizetype EscPosReader::deviceControl(QByteArrayView bytes, QByteArray *replies) {
    if (bytes.size() < 3)
        return 0;
    if (byteAt(bytes, 1) == EOT)
        replies->append(statusByte(byteAt(bytes, 2), m_paperOut));
    else
        note(QStringLiteral("unknown command DLE ") + hex(byteAt(bytes, 1)));
    return 3;
}

qsizetype EscPosReader::barcode(QByteArrayView bytes) {
    if (bytes.size() < 4)
        return 0;
    const uchar system = byteAt(bytes, 2);
    qsizetype end = 0;
    QByteArrayView data;
    if (system <= 6) { // the data ends with NUL
        // Until the NUL arrives everything after the command stays pending; if it never comes,
        // finish reports those bytes as cut short.
        const qsizetype nul = bytes.sliced(3).indexOf('\0');
        if (nul < 0)
            return 0;
        data = bytes.sliced(3, nul);
        end = 3 + nul + 1;
    } else {
        // The count byte sits at 3 and the data starts at 4, so a count of 5 makes a command of 9
        // bytes.
        end = 4 + byteAt(bytes, 3);
        if (bytes.size() < end)
            return 0;
        data = bytes.sliced(4, end - 4);
    }
    note(QStringLiteral("barcode: ") + QString::fromLatin1(data));
    return end;
}

qsizetype EscPosReader::qrFunction(QByteArrayView bytes) {
    if (bytes.size() < 5)
        return 0;
    // The length covers what follows its own two bytes. In 1D 28 6B 03 00 31 43 05 it is 3, so the
    // command ends at 8 and sets the module size to 5. Functions not known here are skipped whole
    // by the same length.
    const qsizetype end = 5 + word(bytes, 3);
    if (bytes.size() < end)
        return 0;
    const QByteArrayView body = bytes.sliced(5, end - 5);
    if (byteAt(bytes, 2) != 'k' || body.size() < 2 || body.at(0) != '1')
        note(QStringLiteral("unknown command GS ( ") + hex(byteAt(bytes, 2)));
    else
        applyQrFunction(byteAt(body, 1), body.sliced(2));
    return end;
}

// The settings and the data arrive in separate commands and are kept in members until 0x51 prints
// the code. Printing does not clear them, so another 0x51 repeats the same code.
void EscPosReader::applyQrFunction(uchar function, QByteArrayView parameters) {
    const uchar first = parameters.isEmpty() ? 0 : byteAt(parameters, 0);
    if (function == 0x41) {
        m_qrModel = first - '0';
    } else if (function == 0x43) {
        m_qrModule = first;
    } else if (function == 0x45) {
        // '0' to '3' pick L, M, Q and H; the mask keeps the index inside the four letters.
        m_qrLevel = "LMQH"[(first - '0') & 3];
    } else if (function == 0x50) {
        m_qrData = parameters.sliced(1).toByteArray();
    } else if (function == 0x51) {
        if (!m_line.isEmpty())
            printLine();
        note(QStringLiteral("QR code, model %1, module %2, level %3: %4")
                 .arg(m_qrModel)
                 .arg(m_qrModule)
                 .arg(QString(QLatin1Char(m_qrLevel)), QString::fromUtf8(m_qrData)));
    }
}

qsizetype EscPosReader::raster(QByteArrayView bytes) {
    if (bytes.size() < 8)
        return 0;
    const int widthBytes = word(bytes, 4);
    const int height = word(bytes, 6);
    // Widened before multiplying, since two 16-bit sizes can exceed an int. A picture 48 bytes
    // wide and 240 high ends at 8 + 11520 = 11528 and is reported as 384 x 240 dots.
    const qsizetype end = 8 + qsizetype(widthBytes) * height;
    if (bytes.size() < end)
        return 0;
    if (!m_line.isEmpty())
        printLine();
    note(QStringLiteral("raster image %1 x %2 dots").arg(widthBytes * 8).arg(height));
    return end;
}

void EscPosReader::reset() {
    if (!m_line.isEmpty())
        note(QStringLiteral("reset dropped unprinted text: ") + std::exchange(m_line, {}));
    m_lineBold = m_bold = false;
    m_alignment = 0;
    m_page = 0;
}

// Printing the waiting text counts as the first line: a feed of 3 gives the text and two blank
// rows, a feed of 0 just the text. With nothing waiting, all the rows are blank.
void EscPosReader::feed(int lines) {
    if (!m_line.isEmpty()) {
        printLine();
        --lines;
    }
    for (int i = 0; i < lines; ++i)
        printLine();
}

void EscPosReader::addCharacter(uchar byte) {
    if (byte < 0x80) {
        m_line += QLatin1Char(char(byte));
    } else {
        // A page number the model lacks yields a null pointer, and the character then shows as
        // U+FFFD.
        const UpperHalf page = m_model.pages.value(m_page);
        m_line += page ? QChar(page[byte - 0x80]) : QChar(QChar::ReplacementCharacter);
    }
    // One bold character marks the whole line, even if bold is switched off before the line ends.
    m_lineBold = m_lineBold || m_bold;
}

// The printer wraps a line longer than the paper by itself, in the middle of a word if need be.
void EscPosReader::printLine() {
    const int columns = m_model.columns;
    qsizetype from = 0;
    // The body runs at least once, so an empty line still gives a blank row. With 48 columns, 60
    // characters make rows of 48 and 12, and exactly 48 make one.
    do {
        const QString part = m_line.mid(from, columns);
        const int room = columns - int(part.size());
        // Each row is aligned by itself. Centring 11 characters in 32 columns leaves 21, split
        // into 10 before and 11 after.
        const int before = m_alignment == 2 ? room : m_alignment == 1 ? room / 2 : 0;
        m_out << QString(m_lineBold ? QLatin1Char('*') : QLatin1Char(' ')) + QLatin1Char('|') +
                     QString(before, QLatin1Char(' ')) + part + QString(room - before, QLatin1Char(' ')) +
                     QLatin1Char('|');
        from += columns;
    } while (from < m_line.size());
    m_line.clear();
    m_lineBold = false;
}

void EscPosReader::note(const QString &what) {
    m_out << QStringLiteral(" >[") + what + QLatin1Char(']');
}

} // namespace tovira::printersim
