/*
 * Implements the hidapi calls and one libusb call on a single process-wide State, which the
 * FakeHidApi functions script and inspect. A write may queue an answer or input reports, and a
 * read takes answers first, then reports that fall due within its time-out, and otherwise moves
 * the fake clock on. Each entry point takes the one mutex, so a test can change the state while a
 * device worker is calling in. Tests begin with reset(), which also invalidates the handles opened
 * before it.
 */
#include "FakeHidApi.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <cstring>
#include <deque>

#include <hidapi/hidapi.h>
#include <libusb-1.0/libusb.h>

// The handle hidapi keeps opaque; a handle outlives an unplug only as a dead one.
struct hid_device_
{
    // The state's generation when hid_open made the handle; alive() compares the two.
    int generation;
};

namespace FakeHidApi {
namespace {

constexpr int kReportSize = 64;

struct DueReport
{
    qint64 dueMs;
    QByteArray report;
};

struct State
{
    QMutex mutex;
    QWaitCondition readsReleased;
    QElapsedTimer realClock;
    bool present = false;
    int generation = 0; // bumped on every unplug, so older handles go dead
    QByteArray versionAnswer;
    QByteArray modeAnswer;
    QHash<quint8, int> writeResults;
    std::deque<QByteArray> answers; // to ReadVersion and SetMode, read before anything else
    // Served strictly from the front and not sorted by due time: a head that is due late holds
    // back everything behind it.
    std::deque<DueReport> reports;
    QList<QByteArray> commitAnswer;
    qint64 commitAnswerDelay = 0;
    bool readsHeld = false;
    // reset() leaves this alone, because each blocked reader takes itself off the count when it
    // wakes.
    int heldReaders = 0;
    int enumerateDelayMs = 0;
    qint64 fakeMs = 0;
    QList<Event> events;
    // Also survives reset(), so a list handed out earlier can still be released afterwards without
    // counting as a bad free.
    QSet<hid_device_info *> outstandingLists;
    int listsReturned = 0;
    int listsFreed = 0;
    int badFrees = 0;
    quint16 descriptorVendor = 0;
    quint16 descriptorProduct = 0;
    int descriptorResult = LIBUSB_ERROR_NOT_FOUND;
};

State &state()
{
    static State instance;
    return instance;
}

// Runs f on the state under its mutex.
template <typename F>
auto locked(F f)
{
    // f must not call the public functions of this namespace: they lock the same non-recursive
    // mutex and would deadlock.
    State &s = state();
    QMutexLocker locker(&s.mutex);
    return f(s);
}

// Only lengthens: the default version text of 24 bytes gains 40 zeros, while anything of 64 bytes
// or more is returned unchanged.
QByteArray padded(QByteArray bytes)
{
    if (bytes.size() < kReportSize)
        bytes.append(kReportSize - bytes.size(), '\0');
    return bytes;
}

// Callers hold the mutex.
void record(State &s, Call call, const QByteArray &bytes = {}, int result = 0, int timeoutMs = 0)
{
    // A hid call can come before the first reset(), when the clock has not been started yet.
    if (!s.realClock.isValid())
        s.realClock.start();
    s.events.append({call, s.fakeMs, s.realClock.elapsed(), bytes, result, timeoutMs});
}

// A handle stays dead after a replug. Opened at generation 3, it is outdated once
// setPresent(false) makes that 4, and setPresent(true) leaves it at 4.
bool alive(const State &s, const hid_device *device)
{
    return device && s.present && device->generation == s.generation;
}

} // namespace

void reset()
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    s.realClock.start();
    s.present = false;
    // Bumped even if no dongle was present, so that a handle left over from an earlier test cannot
    // come alive in the next one.
    ++s.generation;
    s.versionAnswer = "MRF24J40 USB radio ver 2";
    s.modeAnswer.clear();
    s.writeResults.clear();
    s.answers.clear();
    s.reports.clear();
    s.commitAnswer.clear();
    s.readsHeld = false;
    // Readers still blocked continue once the mutex is released; they find readsHeld false and
    // their handle dead, and return -1.
    s.readsReleased.wakeAll();
    s.fakeMs = 0;
    s.events.clear();
    s.listsReturned = 0;
    s.listsFreed = 0;
    s.badFrees = 0;
    s.descriptorResult = LIBUSB_ERROR_NOT_FOUND;
    s.enumerateDelayMs = 0;
}

void setPresent(bool present)
{
    locked([present](State &s) {
        // Only the step from present to absent counts as an unplug; repeating either value changes
        // nothing.
        if (s.present && !present)
            ++s.generation;
        s.present = present;
    });
}

void setVersionAnswer(const QByteArray &text)
{
    locked([&](State &s) { s.versionAnswer = text; });
}

void setModeAnswer(const QByteArray &report)
{
    locked([&](State &s) { s.modeAnswer = report; });
}

void setWriteResult(quint8 command, int result)
{
    locked([=](State &s) { s.writeResults.insert(command, result); });
}

void clearWriteResults()
{
    locked([](State &s) { s.writeResults.clear(); });
}

void queueReports(const QList<QByteArray> &reports, qint64 delayMs)
{
    locked([&](State &s) {
        for (const QByteArray &report : reports)
            s.reports.push_back({s.fakeMs + delayMs, report});
    });
}

void answerNextCommit(const QList<QByteArray> &reports, qint64 delayMs)
{
    locked([&](State &s) {
        // Replaces an earlier answer that no commit has used up yet.
        s.commitAnswer = reports;
        s.commitAnswerDelay = delayMs;
    });
}

void setReadsHeld(bool held)
{
    locked([held](State &s) {
        s.readsHeld = held;
        // Waking is harmless when held is true, since the readers test readsHeld again and go back
        // to waiting.
        s.readsReleased.wakeAll();
    });
}

void setEnumerateDelay(int msecs)
{
    locked([msecs](State &s) { s.enumerateDelayMs = msecs; });
}

void setDescriptor(quint16 vendorId, quint16 productId, int result)
{
    locked([=](State &s) {
        s.descriptorVendor = vendorId;
        s.descriptorProduct = productId;
        s.descriptorResult = result;
    });
}

int heldReaders()
{
    return locked([](State &s) { return s.heldReaders; });
}

qint64 now()
{
    return locked([](State &s) { return s.fakeMs; });
}

QList<Event> events()
{
    return locked([](State &s) { return s.events; });
}

void clearEvents()
{
    locked([](State &s) { s.events.clear(); });
}

int count(Call call)
{
    return locked([call](State &s) {
        return int(std::count_if(s.events.cbegin(), s.events.cend(), [call](const Event &e) { return e.call == call; }));
    });
}

int listsReturned()
{
    return locked([](State &s) { return s.listsReturned; });
}

int listsFreed()
{
    return locked([](State &s) { return s.listsFreed; });
}

int badFrees()
{
    return locked([](State &s) { return s.badFrees; });
}

QList<QByteArray> packetReports(const QByteArray &packet)
{
    QList<QByteArray> reports;
    // A packet of 100 bytes gives two reports: the byte 100 with 63 data bytes, then a zero byte
    // with the other 37 and 26 zeros of padding. An empty packet gives no report. The length has
    // to fit into one byte.
    for (int offset = 0; offset < packet.size(); offset += kReportSize - 1) {
        const char first = offset == 0 ? char(packet.size()) : '\0';
        reports.append(padded(first + packet.mid(offset, kReportSize - 1)));
    }
    return reports;
}

QList<QByteArray> writesOf(quint8 command)
{
    QList<QByteArray> writes;
    // events() returns a copy, so the loop runs without the mutex. Writes that failed are in the
    // log too and are returned like the others.
    for (const Event &event : events()) {
        if (event.call == Call::Write && event.bytes.size() > 1 && quint8(event.bytes.at(1)) == command)
            writes.append(event.bytes);
    }
    return writes;
}

} // namespace FakeHidApi

using namespace FakeHidApi;

extern "C" {

int hid_init(void)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    record(s, Call::Init);
    return 0;
}

int hid_exit(void)
{
    return 0;
}

hid_device *hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t *)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    hid_device *device = nullptr;
    // Both ids must match exactly; zero is no wildcard here as it is in hid_enumerate. Each
    // successful call makes a separate handle.
    if (s.present && vendor_id == 0x1234 && product_id == 0x0001)
        device = new hid_device{s.generation};
    record(s, Call::Open, {}, device ? 1 : 0);
    return device;
}

void hid_close(hid_device *device)
{
    // Dead handles are released as well, so a worker can and must close its handle after an
    // unplug.
    State &s = state();
    QMutexLocker locker(&s.mutex);
    record(s, Call::Close);
    delete device;
}

int hid_write(hid_device *device, const unsigned char *data, size_t length)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    const QByteArray buffer(reinterpret_cast<const char *>(data), qsizetype(length));
    const quint8 command = buffer.size() > 1 ? quint8(buffer.at(1)) : 0;
    int result = int(length);
    // An unplugged dongle takes precedence over a result set for the command.
    if (!alive(s, device))
        result = -1;
    else if (s.writeResults.contains(command))
        result = s.writeResults.value(command);
    record(s, Call::Write, buffer, result);
    // A failed or short write has no effect on the dongle: no answer is queued, and a prepared
    // commit answer stays for the next attempt.
    if (result < int(length))
        return result;
    if (command == 0x0B && !s.versionAnswer.isEmpty()) {
        s.answers.push_back(padded(s.versionAnswer));
    } else if (command == 0x0C) {
        // The explicit length of 3 keeps the zero byte in the literal. A requested mode of 5 is
        // answered by "OK", 0, 5 and 60 zeros; the buffer therefore needs at least three bytes.
        s.answers.push_back(s.modeAnswer.isEmpty() ? padded(QByteArray("OK\0", 3) + buffer.at(2)) : s.modeAnswer);
    } else if (command == 0x06 && !s.commitAnswer.isEmpty()) {
        for (const QByteArray &report : std::as_const(s.commitAnswer))
            s.reports.push_back({s.fakeMs + s.commitAnswerDelay, report});
        // Used up by one commit; the next gets no reports unless answerNextCommit() is called
        // again.
        s.commitAnswer.clear();
    }
    return result;
}

int hid_read_timeout(hid_device *device, unsigned char *data, size_t length, int milliseconds)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    // Waiting releases the mutex, so the test can go on scripting meanwhile. The handle is checked
    // only afterwards, which lets an unplug during the hold end the read with -1.
    while (s.readsHeld) {
        ++s.heldReaders;
        s.readsReleased.wait(&s.mutex);
        --s.heldReaders;
    }
    if (!alive(s, device)) {
        record(s, Call::Read, {}, -1, milliseconds);
        return -1;
    }
    QByteArray report;
    // Answers ignore the clock: they are returned at once and leave fakeMs where it is.
    if (!s.answers.empty()) {
        report = s.answers.front();
        s.answers.pop_front();
    } else if (!s.reports.empty() && s.reports.front().dueMs <= s.fakeMs + milliseconds) {
        // With the clock at 100 and a time-out of 50, a report due at 130 is returned with the
        // clock at 130. One due at 90 leaves it at 100, as qMax keeps time from running backwards.
        // One due at 160 is not returned, and the clock goes to 150.
        s.fakeMs = qMax(s.fakeMs, s.reports.front().dueMs);
        report = s.reports.front().report;
        s.reports.pop_front();
    } else {
        s.fakeMs += milliseconds;
        record(s, Call::Read, {}, 0, milliseconds);
        // Sleeping with the mutex held would stall the test's own calls; the short sleep itself
        // keeps a polling worker from spinning.
        locker.unlock();
        QThread::msleep(1);
        return 0;
    }
    // A report longer than the caller's buffer is cut, and its remainder is dropped rather than
    // kept for the next read.
    const int size = int(qMin<size_t>(length, size_t(report.size())));
    std::memcpy(data, report.constData(), size_t(size));
    record(s, Call::Read, report.left(size), size, milliseconds);
    return size;
}

int hid_read(hid_device *device, unsigned char *data, size_t length)
{
    return hid_read_timeout(device, data, length, -1);
}

hid_device_info *hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    if (const int delay = s.enumerateDelayMs) {
        // The slow bus must not block other calls. Presence is looked at after the delay, so an
        // unplug during it yields no list.
        locker.unlock();
        QThread::msleep(delay);
        locker.relock();
    }
    hid_device_info *list = nullptr;
    const bool matches = (vendor_id == 0 || vendor_id == 0x1234) && (product_id == 0 || product_id == 0x0001);
    if (s.present && matches) {
        // Value initialisation leaves next null, which makes this a list of one entry with null
        // strings.
        list = new hid_device_info{};
        list->vendor_id = 0x1234;
        list->product_id = 0x0001;
        s.outstandingLists.insert(list);
        ++s.listsReturned;
    }
    record(s, Call::Enumerate, {}, list ? 1 : 0);
    return list;
}

void hid_free_enumeration(hid_device_info *devices)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    // Freeing a null list is logged but touches none of the counters.
    record(s, Call::FreeEnumeration);
    if (!devices)
        return;
    // A foreign pointer or a second free of the same list ends here: it is counted and not
    // deleted, so the test can report it instead of crashing.
    if (!s.outstandingLists.remove(devices)) {
        ++s.badFrees;
        return;
    }
    ++s.listsFreed;
    delete devices;
}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device *, libusb_device_descriptor *descriptor)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    // On failure the caller's descriptor stays untouched. These queries are not entered in the
    // event log.
    if (s.descriptorResult != LIBUSB_SUCCESS)
        return s.descriptorResult;
    *descriptor = libusb_device_descriptor{};
    descriptor->idVendor = s.descriptorVendor;
    descriptor->idProduct = s.descriptorProduct;
    return LIBUSB_SUCCESS;
}

} // extern "C"
