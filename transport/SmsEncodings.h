#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The encodings of the AT modem dialogue: UCS2 hex for text mode, the SMS-SUBMIT
// unit for PDU mode, and the decoder of the text-mode inbox listing. Pure functions;
// they run on the modem's worker thread.
namespace SmsEncodings {

// One unit carries at most this many septets of the 7-bit default alphabet.
constexpr int MaxSeptetsPerUnit = 160;

// Text as UTF-16 code units, high byte first, in lowercase hex (four digits a unit),
// after canonical decomposition restricted to Unicode 1.1 characters.
QByteArray encodeUcs2Hex(const QString &text);

// Hex UTF-16 back to text; non-hex characters are skipped, a leading byte order mark
// chooses the byte order (high byte first without one), a trailing odd byte is ignored.
QString decodeUcs2Hex(const QByteArray &hex);

// Every byte (top bit cleared) as one septet, packed into octets least significant
// bits first; lowercase hex. No translation into the default alphabet's table.
QByteArray packSeptets(const QByteArray &bytes);

// The decimal digits of a number as swapped semi-octets ("F" fills an odd count).
QByteArray encodeSemiOctets(const QString &number);

// Number of digits that encodeSemiOctets keeps (the address length field).
int semiOctetDigitCount(const QString &number);

// The SMS-SUBMIT transfer unit as hex text, without the leading service centre field
// ("00") that precedes it on the wire. Empty when the body does not fit one unit,
// so no corrupt unit can ever be built.
QByteArray buildSubmitTpdu(const QByteArray &phone, const QByteArray &body);

struct InboxSms
{
    QString sender;
    QString text;
};

struct InboxListing
{
    std::vector<InboxSms> messages;  // in listing order, one per stored part
    QStringList undecodable;         // raw text of entries that could not be read
    bool isEmpty() const { return messages.empty() && undecodable.isEmpty(); }
};

// Decodes the reply to AT+CMGL="ALL" given in text mode with the UCS2 character set.
InboxListing decodeInboxListing(const QByteArray &reply);

} // namespace SmsEncodings
