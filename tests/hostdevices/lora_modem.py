"""A LoRa radio modem on the peer end of a pty pair (argument: its path), speaking
the modem's text protocol, which has no framing: "GETRF" is five bytes, a "SETRF"
command ends in CR LF, and anything else (a "TX[bytes]" command) is what arrives
until the line has been quiet for 10 ms.

Reports on stdout, one JSON object a line:
  {"ready": true}
  {"cmd": "GETRF"}
  {"cmd": "SETRF", "crlf": bool, "fields": {"FREQ": "...", ...}}  keys in order as
      "order", parsed from the text independently of the program
  {"cmd": "TX", "hex": the bytes between "TX[" and the final "]"}
  {"cmd": "other", "hex": ...}
Commands on stdin, one JSON object a line:
  {"silent": bool}            hear everything, answer nothing
  {"unansweredGetrfs": n}     the next n "GETRF" go unanswered
  {"txAnswers": [text | null, ...]}  answers to the next TX commands (null: none);
                              "READY" once they are used up
  {"write": hex}              written now
  {"getrfPieces": [text, ...], "pieceGap": s}  answer "GETRF" in pieces, the gap apart
"""
import os
import sys
import time

from pty_peer import open_line, report, run

QUIET_S = 0.010
GETRF_ANSWER = b'GETRF FREQ=868100000;PWR=14;BW=7;SF=12;CR=1;PRL=8;\r\n'


class Modem:
    def __init__(self, line):
        self.line = line
        self.silent = False
        self.unanswered_getrfs = 0
        self.tx_answers = []
        self.due = []  # (time, bytes) to write
        self.heard = b''
        self.last_heard = 0.0
        self.getrf_pieces = []
        self.piece_gap = 0.0

    def command(self, command):
        if 'silent' in command:
            self.silent = command['silent']
        self.unanswered_getrfs += command.get('unansweredGetrfs', 0)
        self.tx_answers.extend(command.get('txAnswers', []))
        if 'write' in command:
            os.write(self.line, bytes.fromhex(command['write']))
        if 'getrfPieces' in command:
            self.getrf_pieces = [piece.encode('latin-1') for piece in command['getrfPieces']]
            self.piece_gap = command.get('pieceGap', 0.0)

    def answer(self, data):
        if not self.silent:
            os.write(self.line, data)

    def parse_framed(self):
        """Takes the commands that carry their own end off the front of what was heard."""
        while True:
            if self.heard.startswith(b'GETRF'):
                self.heard = self.heard[5:]
                report({'cmd': 'GETRF'})
                if self.unanswered_getrfs > 0:
                    self.unanswered_getrfs -= 1
                elif self.getrf_pieces and not self.silent:
                    now = time.monotonic()
                    for i, piece in enumerate(self.getrf_pieces):
                        self.due.append((now + self.piece_gap * i, piece))
                else:
                    self.answer(GETRF_ANSWER)
            elif self.heard.startswith(b'SETRF') and b'\r\n' in self.heard:
                end = self.heard.index(b'\r\n') + 2
                self.setrf(self.heard[:end])
                self.heard = self.heard[end:]
            else:
                return

    def setrf(self, text):
        body = text.decode('latin-1')[len('SETRF '):]
        crlf = body.endswith('\r\n')
        pairs = [item.split('=', 1) for item in body.rstrip('\r\n').split(';') if item]
        report({'cmd': 'SETRF', 'crlf': crlf, 'fields': {k: v for k, v in pairs},
                'order': [k for k, _ in pairs], 'endsWithSemicolon': body.rstrip('\r\n').endswith(';')})

    def quiet(self):
        """The line went quiet: what is left is one command."""
        data, self.heard = self.heard, b''
        if data.startswith(b'SETRF'):
            self.setrf(data)
        elif data.startswith(b'TX[') and data.endswith(b']'):
            report({'cmd': 'TX', 'hex': data[3:-1].hex()})
            answer = self.tx_answers.pop(0) if self.tx_answers else 'READY'
            if answer is not None:
                self.answer(answer.encode('latin-1'))
        else:
            report({'cmd': 'other', 'hex': data.hex()})

    def write_due(self):
        now = time.monotonic()
        for entry in [e for e in self.due if e[0] <= now]:
            self.due.remove(entry)
            os.write(self.line, entry[1])

    def is_quiet(self):
        return self.heard and time.monotonic() - self.last_heard >= QUIET_S

    def timeout(self):
        waits = [max(0.0, self.last_heard + QUIET_S - time.monotonic())] if self.heard else []
        if self.due:
            waits.append(max(0.0, min(t for t, _ in self.due) - time.monotonic()))
        return min(waits) if waits else None

    def hear(self, chunk):
        self.heard += chunk
        self.last_heard = time.monotonic()
        self.parse_framed()

    def idle(self):
        self.write_due()
        if self.is_quiet():
            self.quiet()


def main():
    modem = Modem(open_line(sys.argv[1]))
    run(modem.line, modem.command, modem.hear, modem.idle, modem.timeout)


if __name__ == '__main__':
    main()
