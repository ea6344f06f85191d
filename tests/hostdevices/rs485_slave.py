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
import json
import os
import select
import sys
import termios
import tty

import crcmod.predefined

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


def report(message):
    print(json.dumps(message), flush=True)


def main():
    line = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
    tty.setraw(line, termios.TCSANOW)
    stdin = sys.stdin.fileno()
    answers = []
    heard = b''
    commands = b''
    report({'ready': True})
    while True:
        readable, _, _ = select.select([line, stdin], [], [], QUIET_S if heard else None)
        if stdin in readable:
            chunk = os.read(stdin, 65536)
            if not chunk:
                return
            commands += chunk
            while b'\n' in commands:
                text, commands = commands.split(b'\n', 1)
                if not text.strip():
                    continue
                command = json.loads(text)
                answers.extend(command.get('replies', []))
                if command.get('write'):
                    os.write(line, frame_of(command['write']))
        if line in readable:
            try:
                chunk = os.read(line, 4096)
            except OSError:
                chunk = b''
            if not chunk:
                report({'hangup': True})
                return
            heard += chunk
            continue
        if not readable and heard:
            request, heard = heard, b''
            report({'rx': request.hex(),
                    'crcHighFirst': len(request) >= 3 and with_crc(request[:-2], 'high-first') == request})
            if answers:
                answer = answers.pop(0)
                if answer is not None:
                    os.write(line, frame_of(answer))


if __name__ == '__main__':
    main()
