#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#include <memory>

// The fate of one queued transmission, for a sender that blocks until it is known.
// The worker moves it on under the queue's mutex and wakes the waiters.
struct SendTicket
{
    enum Stage { Queued, Sending, Sent, Failed };
    Stage stage = Queued;

    // Waits, with `mutex` locked, until the worker has settled the ticket: true once
    // sent. A ticket still queued at the deadline, or when `abandon` says so, is taken
    // out of the queue, so a failure reported to the sender never goes out later; one
    // the worker has begun to send is waited for to the end.
    template <typename Queue, typename Abandon>
    static bool await(const std::shared_ptr<SendTicket> &ticket, Queue &queue, QMutex &mutex,
                      QWaitCondition &settled, QDeadlineTimer deadline, Abandon abandon)
    {
        for (;;) {
            switch (ticket->stage) {
            case Sent:
                return true;
            case Failed:
                return false;
            case Sending:
                settled.wait(&mutex);
                break;
            case Queued:
                if (deadline.hasExpired() || abandon()) {
                    for (auto it = queue.begin(); it != queue.end(); ++it) {
                        if (it->ticket == ticket) {
                            queue.erase(it);
                            break;
                        }
                    }
                    return false;
                }
                settled.wait(&mutex, deadline);
                break;
            }
        }
    }
};
