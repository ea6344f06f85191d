"""A device on an RS485 bus, on the peer end of a pty pair (argument: its path).

A request is whatever arrives until the line has been quiet for 10 ms. Each is
reported on stdout as {"rx": hex, "crcHighFirst": bool}, the flag telling whether its
last two bytes are the CRC-16/MODBUS of the rest, high byte first. Commands, one JSON
object a line on stdin:
  {"replies": [reply, ...]}  answers for the next requests, one each, in order;
                             with none queued the device stays silent
  {"write": reply}           a frame written now, unasked
where a reply is null (silence) or {"hex": frame, "crc": "high-first" | "low-first" | "none"}.
"""
import os
import sys
import time

import crcmod.predefined

from pty_peer import open_line, report, run

MODBUS = crcmod.predefined.mkCrcFun('modbus')
QUIET_S = 0.010


def with_crc(frame, order):
    crc = MODBUS(frame)
    high, low = crc >> 8, crc & 0xFF
    if order == 'high-first':
        return frame + bytes([high, low])
    if order == 'low-first':
        return frame + bytes([low, high])
    return frame


def frame_of(reply):
    return with_crc(bytes.fromhex(reply['hex']), reply.get('crc', 'high-first'))


class Slave:
    def __init__(self, line):
        self.line = line
        self.answers = []
        self.heard = b''
        self.last_heard = 0.0

    def command(self, command):
        self.answers.extend(command.get('replies', []))
        if command.get('write'):
            os.write(self.line, frame_of(command['write']))

    def hear(self, chunk):
        self.heard += chunk
        self.last_heard = time.monotonic()

    def timeout(self):
        return max(0.0, self.last_heard + QUIET_S - time.monotonic()) if self.heard else None

    def idle(self):
        if not self.heard or time.monotonic() - self.last_heard < QUIET_S:
            return
        request, self.heard = self.heard, b''
        report({'rx': request.hex(),
                'crcHighFirst': len(request) >= 3 and with_crc(request[:-2], 'high-first') == request})
        if self.answers:
            answer = self.answers.pop(0)
            if answer is not None:
                os.write(self.line, frame_of(answer))


def main():
    slave = Slave(open_line(sys.argv[1]))
    run(slave.line, slave.command, slave.hear, slave.idle, slave.timeout)


if __name__ == '__main__':
    main()
