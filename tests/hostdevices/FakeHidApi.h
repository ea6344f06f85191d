#pragma once

#include <QByteArray>
#include <QList>

// A stand-in for hidapi and libusb's descriptor query, linked into the tests of the
// USB dongle code in place of the real libraries. It plays one dongle (vendor 0x1234,
// product 0x0001) that can be present or absent, answers ReadVersion and SetMode,
// records every call, and delivers queued input reports on a clock of its own: a
// read that finds nothing due moves that clock on by its time-out (sleeping only a
// millisecond for real), so listening windows run fast and their reads can be counted.
namespace FakeHidApi {

enum class Call { Init, Open, Close, Write, Read, Enumerate, FreeEnumeration };

struct Event
{
    Call call;
    qint64 fakeMs = 0;  // the fake's clock when the call returned
    qint64 realMs = 0;  // wall-clock milliseconds since reset()
    QByteArray bytes;   // the written buffer, or the report read
    int result = 0;     // what the call returned
    int timeoutMs = 0;  // reads
};

// Absent, default answers, no queued reports, empty log, clock at 0.
void reset();

void setPresent(bool present);
// The text of the answer to ReadVersion, padded to a report; empty: no answer.
void setVersionAnswer(const QByteArray &text);
// The report answering SetMode; empty: "OK", a zero byte, then the requested mode.
void setModeAnswer(const QByteArray &report);
// What hid_write returns for buffers with this command byte (-1 or a short count).
void setWriteResult(quint8 command, int result);
void clearWriteResults();
// Input reports due delayMs after now on the fake's clock, in order.
void queueReports(const QList<QByteArray> &reports, qint64 delayMs = 0);
// Reports queued delayMs after the next successful commit of a transmission.
void answerNextCommit(const QList<QByteArray> &reports, qint64 delayMs = 0);
// While held, reads block (the dongle's worker stalls inside a read).
void setReadsHeld(bool held);
// Readers blocked by setReadsHeld right now.
int heldReaders();
// Real milliseconds each hid_enumerate takes (a slow bus).
void setEnumerateDelay(int msecs);

// The fake's clock in milliseconds.
qint64 now();
QList<Event> events();
void clearEvents();
int count(Call call);
// Lists hid_enumerate returned and hid_free_enumeration released, and frees of
// pointers that were not an outstanding list.
int listsReturned();
int listsFreed();
int badFrees();

// What libusb_get_device_descriptor reports (result 0 is success).
void setDescriptor(quint16 vendorId, quint16 productId, int result = 0);

// A packet as the dongle delivers it: the first report with byte 0 = the length,
// continuation reports with byte 0 = 0, 63 packet bytes each, zero padded to 64.
QList<QByteArray> packetReports(const QByteArray &packet);
// Output buffers whose command byte (behind report number 0) is the given one.
QList<QByteArray> writesOf(quint8 command);

} // namespace FakeHidApi
