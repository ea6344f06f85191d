/*
 * Turns text, phone numbers and message bodies into the hex forms an AT modem takes, and turns its
 * inbox listing back into messages. On the way out, buildSubmitTpdu joins fixed header fields,
 * swapped number digits and packed septets into one hex string. On the way in, decodeInboxListing
 * cuts the reply into entries, checks both hex fields strictly and only then hands them to the
 * lenient decodeUcs2Hex. Apart from constant patterns built on first use, no state is kept between
 * calls.
 */
#include "transport/SmsEncodings.h"

#include <QRegularExpression>

namespace SmsEncodings {

namespace {

const char LowerHexDigits[] = "0123456789abcdef";

void appendHexOctet(QByteArray &out, unsigned value)
{
    out.append(LowerHexDigits[(value >> 4) & 0x0F]);
    out.append(LowerHexDigits[value & 0x0F]);
}

// A UCS2 field of the listing that decodes without guessing: hex digits only, whole units.
bool isWholeUcs2Hex(const QString &hex)
{
    // One UTF-16 unit takes four digits, so any other length means a cut or damaged field.
    if (hex.isEmpty() || hex.size() % 4 != 0)
        return false;
    for (const QChar c : hex) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

QString stripFinalOk(QString reply)
{
    // The final result code may arrive with or without its closing line break.
    static const QRegularExpression finalOk(QStringLiteral("\r\nOK\\s*$"));
    return reply.remove(finalOk);
}

} // namespace

QByteArray encodeUcs2Hex(const QString &text)
{
    // Decomposition can lengthen the text: "é" becomes "e" plus U+0301 and goes out as 00650301,
    // eight digits instead of four.
    const QString decomposed = text.normalized(QString::NormalizationForm_D, QChar::Unicode_1_1);
    QByteArray out;
    out.reserve(decomposed.size() * 4);
    for (const QChar unit : decomposed) {
        appendHexOctet(out, unit.unicode() >> 8);
        appendHexOctet(out, unit.unicode() & 0xFF);
    }
    return out;
}

QString decodeUcs2Hex(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    const auto byteAt = [&bytes](int i) { return static_cast<unsigned char>(bytes.at(i)); };

    bool highFirst = true;
    int start = 0;
    if (bytes.size() >= 2 && byteAt(0) == 0xFE && byteAt(1) == 0xFF) {
        start = 2;
    } else if (bytes.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
        highFirst = false;
        start = 2;
    }

    QString text;
    text.reserve((bytes.size() - start) / 2);
    for (int i = start; i + 1 < bytes.size(); i += 2) {
        const unsigned first = byteAt(i);
        const unsigned second = byteAt(i + 1);
        text.append(QChar(static_cast<char16_t>(highFirst ? (first << 8) | second : (second << 8) | first)));
    }
    return text;
}

QByteArray packSeptets(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 2);
    // The inner cast keeps a byte above 0x7F from being sign-extended where char is signed.
    const auto septet = [&bytes](int j) { return static_cast<unsigned>(static_cast<unsigned char>(bytes.at(j)) & 0x7F); };

    int shift = 1;
    int j = 0;
    for (; j + 1 < bytes.size(); ++j) {
        // Each octet takes what is left of septet j and fills its top bits from the next one. For
        // "hi" (0x68, 0x69) the first octet is 0x68 | 0x80 = e8, and the remaining 0x69 >> 1 gives
        // 34.
        appendHexOctet(out, ((septet(j) >> (shift - 1)) | (septet(j + 1) << (8 - shift))) & 0xFF);
        if (shift == 7) {
            shift = 1;
            ++j; // its seven bits went out with this octet
        } else {
            ++shift;
        }
    }
    // After a full group of eight septets j is already past the end, so 160 bytes give exactly 140
    // octets with no extra one.
    if (j < bytes.size())
        appendHexOctet(out, septet(j) >> (shift - 1));
    return out;
}

int semiOctetDigitCount(const QString &number)
{
    int count = 0;
    for (const QChar c : number) {
        if (c.isDigit())
            ++count;
    }
    return count;
}

QByteArray encodeSemiOctets(const QString &number)
{
    QByteArray digits;
    for (const QChar c : number) {
        // Other scripts' decimal digits go out as their value: a raw non-ASCII byte
        // would corrupt the unit.
        if (c.isDigit())
            digits.append(static_cast<char>('0' + c.digitValue()));
    }
    // The fill must come before the swap: 12345 becomes 12345F and then 2143F5.
    if (digits.size() % 2 != 0)
        digits.append('F');
    for (int i = 0; i + 1 < digits.size(); i += 2)
        std::swap(digits[i], digits[i + 1]);
    return digits;
}

QByteArray buildSubmitTpdu(const QByteArray &phone, const QByteArray &body)
{
    // Counts bytes, since each byte becomes one septet; the limit also keeps the length field
    // below within one octet.
    if (body.size() > MaxSeptetsPerUnit)
        return {};
    const QString number = QString::fromUtf8(phone);

    QByteArray tpdu("0100"); // SMS-SUBMIT without validity period; message reference 0
    // Counts digits without the "F" fill; a leading "+" is not counted either.
    appendHexOctet(tpdu, semiOctetDigitCount(number) & 0xFF);
    tpdu.append("91"); // the cabinets' numbers are international
    tpdu.append(encodeSemiOctets(number));
    tpdu.append("0000"); // protocol identifier; 7-bit default alphabet
    // The length is in septets, not packed octets: a full body says a0 (160) although 140 octets
    // follow.
    appendHexOctet(tpdu, body.size());
    tpdu.append(packSeptets(body));
    return tpdu;
}

InboxListing decodeInboxListing(const QByteArray &reply)
{
    static const QRegularExpression headerPattern(QStringLiteral("[^,]*,[^,]+,\"([^\"]+)\""));
    static const QString entryStart = QStringLiteral("\r\n+CMGL:");

    InboxListing listing;
    const QStringList pieces = stripFinalOk(QString::fromUtf8(reply)).split(entryStart);
    for (int i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        // The first piece is the command's echo unless the listing starts without a line break.
        const bool isEntry = i > 0;
        // Keeps the raw entry, with the marker that split() removed put back, so an unreadable
        // message is still reported; a first piece that fails is dropped silently.
        const auto undecodable = [&] {
            if (isEntry)
                listing.undecodable.append((QStringLiteral("+CMGL:") + piece).trimmed());
        };

        const QRegularExpressionMatch header = headerPattern.match(piece);
        if (!header.hasMatch()) {
            undecodable();
            continue;
        }
        const QStringList lines = piece.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Empty lines were skipped, so an entry with an empty text has only its header line and
        // ends up as undecodable.
        if (lines.size() < 2) {
            undecodable();
            continue;
        }
        const QString senderHex = header.captured(1);
        const QString textHex = lines.mid(1).join(QString()).trimmed();
        // decodeUcs2Hex skips non-hex characters, which would shift all later digits and yield
        // wrong text instead of an error.
        if (!isWholeUcs2Hex(senderHex) || !isWholeUcs2Hex(textHex)) {
            undecodable();
            continue;
        }
        listing.messages.push_back({decodeUcs2Hex(senderHex.toLatin1()), decodeUcs2Hex(textHex.toLatin1())});
    }
    return listing;
}

} // namespace SmsEncodings
