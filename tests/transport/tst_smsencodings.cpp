/*
 * Checks the text and number encodings that the modem code relies on, with Qt Test tables and with
 * Python as a second opinion. Most tests come in pairs, where a data function fills rows and the
 * function of the same name fetches one row and compares encoder or decoder output with it. The
 * Python tests hand their inputs over as JSON and compare what comes back, so an error shared by
 * encoder and decoder still shows up. The inbox tests feed complete modem replies to the listing
 * parser and check both the decoded messages and the entries it had to give up on.
 */
#include "PythonCheck.h"

#include "transport/SmsEncodings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace SmsEncodings;

// Table tests of the modem encodings, cross-checked against independent decoders
// (python3-gammu for the transfer units, Python's utf-16-be codec for UCS2).
class TestSmsEncodings : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its _data slot by name and runs it once per row; a slot without a
    // _data partner runs once. Renaming one half of a pair breaks the link between them.
    void ucs2HexRoundTrip_data();
    void ucs2HexRoundTrip();
    void ucs2HexMatchesPython();
    void decodeUcs2HexCases_data();
    void decodeUcs2HexCases();
    void packSeptetsCases_data();
    void packSeptetsCases();
    void semiOctets_data();
    void semiOctets();
    void submitTpduLayout();
    void submitTpduDecodesWithGammu();
    void submitTpduRefusesBodyBeyondOneUnit();
    void inboxListing_data();
    void inboxListing();
};

// The third column exists because a round trip need not return the input: a precomposed letter
// comes back decomposed, so text and decodedBack differ in that row.
void TestSmsEncodings::ucs2HexRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("decodedBack");

    QTest::newRow("latin") << QStringLiteral("AT") << QByteArray("00410054") << QStringLiteral("AT");
    // Precomposed letters go out as base letter plus combining mark.
    QTest::newRow("short i decomposed") << QStringLiteral("й") << QByteArray("04380306")
                                        << QStringLiteral("и\u0306");
    QTest::newRow("cyrillic") << QStringLiteral("Свет") << QByteArray("0421043204350442") << QStringLiteral("Свет");
    // A character above U+FFFF takes two UTF-16 units: 0x1F600 less 0x10000 is 0xF600, which
    // splits into D83D and DE00. Both halves must survive decoding as one character.
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600") << QByteArray("d83dde00")
                                    << QStringLiteral("\U0001F600");
    QTest::newRow("empty") << QString() << QByteArray() << QString();
}

void TestSmsEncodings::ucs2HexRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, hex);
    QFETCH(QString, decodedBack);
    QCOMPARE(encodeUcs2Hex(text), hex);
    QCOMPARE(decodeUcs2Hex(hex), decodedBack);
}

// Compares the encoder with Python's codec after the same NFD step, which the encoder performs
// too. Without normalising on the Python side, letters such as Ё or ï would give different hex.
void TestSmsEncodings::ucs2HexMatchesPython()
{
    const QStringList texts{QStringLiteral("+79161234567"), QStringLiteral("1234 STATUS"),
                            QStringLiteral("Ёлка, ёж и щука: «Привет»!"), QStringLiteral("Ünïcödé ñ ç"),
                            QStringLiteral("\U0001F4A1 on")};
    QJsonArray input;
    for (const QString &text : texts)
        input.append(text);
    const QJsonValue out = TestSupport::runPythonCheck(QStringLiteral(
        "import json,sys,unicodedata\n"
        "v=json.load(sys.stdin)['v']\n"
        "print(json.dumps({'v':[unicodedata.normalize('NFD',t).encode('utf-16-be').hex() for t in v]}))\n"),
        input);
    // Unlike the gammu test, this one fails instead of skipping when Python gives no array, as the
    // script needs nothing beyond the standard library.
    QVERIFY2(out.isArray(), "python3 could not encode");
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(encodeUcs2Hex(texts.at(i)), out.toArray().at(i).toString().toLatin1());
        // The decoder does not recompose letters, so the expected text is the decomposed form of
        // the original.
        QCOMPARE(decodeUcs2Hex(encodeUcs2Hex(texts.at(i))),
                 texts.at(i).normalized(QString::NormalizationForm_D));
    }
}

void TestSmsEncodings::decodeUcs2HexCases_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("text");

    QTest::newRow("no mark") << QByteArray("0041") << QStringLiteral("A");
    // A leading byte order mark selects the byte order and is dropped from the text; without one
    // the bytes are read as big-endian.
    QTest::newRow("big-endian mark") << QByteArray("feff0041") << QStringLiteral("A");
    QTest::newRow("little-endian mark") << QByteArray("fffe4100") << QStringLiteral("A");
    QTest::newRow("upper case digits") << QByteArray("041F0440") << QStringLiteral("Пр");
    // Three bytes hold one whole UTF-16 unit and a half; the lone last byte is dropped and the
    // text before it is kept.
    QTest::newRow("odd byte ignored") << QByteArray("004100") << QStringLiteral("A");
    // Spaces and line breaks between digits do not shift the pairing: the digits left are
    // 00410042, which is "AB". The inbox parser meets such breaks when a text spans several lines.
    QTest::newRow("non-hex skipped") << QByteArray("00 41\r\n0042") << QStringLiteral("AB");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestSmsEncodings::decodeUcs2HexCases()
{
    QFETCH(QByteArray, hex);
    QFETCH(QString, text);
    QCOMPARE(SmsEncodings::decodeUcs2Hex(hex), text);
}

void TestSmsEncodings::packSeptetsCases_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("hex");

    // Each septet fills the free high bits of the octet before it. 'h' is 0x68 and 'e' is 0x65, so
    // the lowest bit of 'e' becomes the top bit of the first octet, giving 0xE8, and the rest of
    // 'e' starts the next one as 0x32.
    QTest::newRow("hello") << QByteArray("hello") << QByteArray("e8329bfd06");
    QTest::newRow("hellohello") << QByteArray("hellohello") << QByteArray("e8329bfd4697d9ec37");
    // Eight septets are 56 bits and fill exactly seven octets, so no eighth octet may be added.
    QTest::newRow("eight septets fill seven octets") << QByteArray("abcdefgh") << QByteArray("61f1985c369fd1");
    // Seven septets are 49 bits, so a seventh octet is needed for a single bit, the top bit of
    // 'g', which gives 01.
    QTest::newRow("seven septets, last octet one bit") << QByteArray("abcdefg") << QByteArray("61f1985c369f01");
    QTest::newRow("one") << QByteArray("A") << QByteArray("41");
    // Just seven bits of each byte count: C1 and C2 become 41 and 42 before packing, otherwise
    // their top bits would spill into the neighbouring septet.
    QTest::newRow("top bit cleared") << QByteArray("\xC1\xC2") << QByteArray("4121");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestSmsEncodings::packSeptetsCases()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, hex);
    QCOMPARE(SmsEncodings::packSeptets(bytes), hex);
}

void TestSmsEncodings::semiOctets_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("semiOctets");
    QTest::addColumn<int>("digits");

    // Punctuation is dropped, leaving 55590. Each pair is swapped, so 59 is written 95, and the
    // last odd digit is paired with the filler F, giving F0. The digit count stays 5 and does not
    // include the filler.
    QTest::newRow("odd with filler") << QStringLiteral("+5 (55) 9-0") << QByteArray("5595F0") << 5;
    QTest::newRow("even") << QStringLiteral("9876") << QByteArray("8967") << 4;
    QTest::newRow("international") << QStringLiteral("+79161234567") << QByteArray("9761214365F7") << 11;
    // Other scripts' digits by their value, never a raw byte.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0669\u0668") << QByteArray("89") << 2;
    QTest::newRow("no digits") << QStringLiteral("+") << QByteArray() << 0;
}

void TestSmsEncodings::semiOctets()
{
    QFETCH(QString, number);
    QFETCH(QByteArray, semiOctets);
    QFETCH(int, digits);
    QCOMPARE(encodeSemiOctets(number), semiOctets);
    QCOMPARE(semiOctetDigitCount(number), digits);
}

void TestSmsEncodings::submitTpduLayout()
{
    // The two 05 octets count different things, digits of the number and septets of the text.
    // Neither counts octets: the five digits take three octets with the filler.
    QCOMPARE(buildSubmitTpdu("+5 (55) 9-0", "hello"), QByteArray("0100059155" "95F0" "0000" "05" "e8329bfd06"));
    // An empty body still yields a complete unit with a text length of zero. It must not come out
    // empty, as an empty result means refusal.
    QCOMPARE(buildSubmitTpdu("9876", ""), QByteArray("01000491" "8967" "0000" "00"));
}

void TestSmsEncodings::submitTpduDecodesWithGammu()
{
    struct Case { QByteArray phone; QByteArray body; QString number; };
    const QList<Case> cases{
        {"+79161234567", "1234 STATUS", QStringLiteral("+79161234567")},
        {"8 (916) 123-45-67", "0000 SET MODE AUTO", QStringLiteral("+89161234567")},
        {"+7916", "p ", QStringLiteral("+7916")},
        {"+79161234567", QByteArray(153, 'x') + "1234 OK", QStringLiteral("+79161234567")},
    };
    QJsonArray input;
    for (const Case &c : cases)
        input.append(QString::fromLatin1("00" + buildSubmitTpdu(c.phone, c.body)));
    const QJsonValue out = TestSupport::runPythonCheck(QStringLiteral(
        "import json,sys,binascii,gammu\n"
        "v=json.load(sys.stdin)['v']\n"
        "r=[]\n"
        "for h in v:\n"
        "  d=gammu.DecodePDU(binascii.unhexlify(h),SMSC=True)\n"
        "  r.append({'number':d['Number'],'text':d['Text'],'type':d['Type'],'coding':d['Coding'],"
        "'octets':len(h)//2-1})\n"
        "print(json.dumps({'v':r}))\n"),
        input);
    // An undefined result means the script could not be used at all, which skips the test; any
    // other result that is no array fails it below.
    if (out.isUndefined())
        QSKIP("python3-gammu is not usable here");
    QVERIFY(out.isArray());
    for (int i = 0; i < cases.size(); ++i) {
        const QJsonObject decoded = out.toArray().at(i).toObject();
        QCOMPARE(decoded.value(QStringLiteral("type")).toString(), QStringLiteral("Submit"));
        QCOMPARE(decoded.value(QStringLiteral("coding")).toString(), QStringLiteral("Default_No_Compression"));
        QCOMPARE(decoded.value(QStringLiteral("number")).toString(), cases.at(i).number);
        QCOMPARE(decoded.value(QStringLiteral("text")).toString(), QString::fromLatin1(cases.at(i).body));
        QCOMPARE(decoded.value(QStringLiteral("octets")).toInt(),
                 buildSubmitTpdu(cases.at(i).phone, cases.at(i).body).size() / 2);
    }
}

void TestSmsEncodings::submitTpduRefusesBodyBeyondOneUnit()
{
    // Tests the limit itself and one above it, to catch an off-by-one. A length of 300 would also
    // overflow the one-octet septet count, where it would wrap to 44.
    QVERIFY(!buildSubmitTpdu("+79161234567", QByteArray(MaxSeptetsPerUnit, 'a')).isEmpty());
    QVERIFY(buildSubmitTpdu("+79161234567", QByteArray(MaxSeptetsPerUnit + 1, 'a')).isEmpty());
    QVERIFY(buildSubmitTpdu("+79161234567", QByteArray(300, 'a')).isEmpty());
}

void TestSmsEncodings::inboxListing_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("senders");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("undecodable");

    const QByteArray sender = "002B0037003900310036";         // +7916
    const QByteArray other = "0038003900310036";               // 8916
    // The header starts with its own line break, so it can be appended straight after a text and
    // ends that text's line.
    const QByteArray header = "\r\n+CMGL: 1,\"REC UNREAD\",\"" + sender + "\",,\"26/12/17,02:00:00+12\"\r\n";
    const QByteArray header2 = "\r\n+CMGL: 2,\"REC READ\",\"" + other + "\",,\"26/12/17,02:01:00+12\"\r\n";

    QTest::newRow("empty listing") << QByteArray("AT+CMGL=\"ALL\"\r\r\nOK\r\n") << QStringList() << QStringList() << 0;
    QTest::newRow("two entries after echo")
        << QByteArray("AT+CMGL=\"ALL\"\r" + header + "0031003200330034" + header2 + "041E041A" + "\r\n\r\nOK\r\n")
        << QStringList{QStringLiteral("+7916"), QStringLiteral("8916")}
        << QStringList{QStringLiteral("1234"), QStringLiteral("ОК")} << 0;
    // The lines of one text are joined without a break, 12 and 34 giving 1234, and the empty line
    // at the end adds nothing.
    QTest::newRow("text over two lines, trailing empty line")
        << QByteArray(header + "00310032\r\n00330034\r\n\r\n\r\nOK\r\n") << QStringList{QStringLiteral("+7916")}
        << QStringList{QStringLiteral("1234")} << 0;
    // execCommand returns as soon as it sees "OK", so the listing may be handed over before the
    // final line break has arrived.
    QTest::newRow("final OK without its line break")
        << QByteArray(header + "0041\r\nOK") << QStringList{QStringLiteral("+7916")} << QStringList{QStringLiteral("A")}
        << 0;
    // The first header is followed at once by the second. The entry without text must be counted
    // as undecodable, and must not take the text of the next one.
    QTest::newRow("entry without text is reported")
        << QByteArray(header + header2 + "0042\r\n\r\nOK\r\n") << QStringList{QStringLiteral("8916")}
        << QStringList{QStringLiteral("B")} << 1;
    QTest::newRow("header with two fields is reported")
        << QByteArray("\r\n+CMGL: 1,\"REC UNREAD\"\r\n0041" + header2 + "0042\r\n\r\nOK\r\n")
        << QStringList{QStringLiteral("8916")} << QStringList{QStringLiteral("B")} << 1;
    QTest::newRow("unquoted sender is reported")
        << QByteArray("\r\n+CMGL: 1,\"REC UNREAD\",002B,,\r\n0041\r\n\r\nOK\r\n") << QStringList() << QStringList() << 1;
    // Sender and text are plain characters instead of UCS2 hex, so the whole entry is reported and
    // not decoded into wrong letters.
    QTest::newRow("plain-text entry of a modem outside UCS2 is reported")
        << QByteArray("\r\n+CMGL: 1,\"REC UNREAD\",\"+79161234567\",,\"26/12/17,02:00:00+12\"\r\nHello\r\n\r\nOK\r\n")
        << QStringList() << QStringList() << 1;
}

void TestSmsEncodings::inboxListing()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, senders);
    QFETCH(QStringList, texts);
    QFETCH(int, undecodable);

    const InboxListing listing = decodeInboxListing(reply);
    QStringList gotSenders;
    QStringList gotTexts;
    for (const InboxSms &sms : listing.messages) {
        gotSenders << sms.sender;
        gotTexts << sms.text;
    }
    QCOMPARE(gotSenders, senders);
    QCOMPARE(gotTexts, texts);
    QCOMPARE(listing.undecodable.size(), undecodable);
    // Each reported entry starts at its own header, without the line break before it, since
    // readInbox puts this text into the log as it stands.
    for (const QString &raw : listing.undecodable)
        QVERIFY2(raw.startsWith(QStringLiteral("+CMGL:")), qPrintable(raw));
}

// Runs without a GUI application object, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSmsEncodings)
#include "tst_smsencodings.moc"
