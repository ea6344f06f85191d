"""What the scripted devices on the peer end of a pty pair share: the line in raw
mode, reports as JSON lines on stdout, commands as JSON lines on stdin."""
import json
import os
import select
import sys
import termios
import tty


def report(message):
    print(json.dumps(message), flush=True)


def open_line(path):
    line = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(line, termios.TCSANOW)  # TCSANOW: keep what has already arrived
    return line


def run(line, on_command, on_bytes, on_idle, timeout):
    """Serves until stdin closes or the line hangs up. on_command gets each command
    object, on_bytes each chunk from the line, on_idle is called after every wake-up,
    timeout() gives the longest sleep (None: until something comes)."""
    stdin = sys.stdin.fileno()
    pending = b''
    report({'ready': True})
    while True:
        readable, _, _ = select.select([line, stdin], [], [], timeout())
        if stdin in readable:
            chunk = os.read(stdin, 65536)
            if not chunk:
                return
            pending += chunk
            while b'\n' in pending:
                text, pending = pending.split(b'\n', 1)
                if text.strip():
                    on_command(json.loads(text))
        if line in readable:
            try:
                chunk = os.read(line, 4096)
            except OSError:
                chunk = b''
            if not chunk:
                report({'hangup': True})
                return
            on_bytes(chunk)
        on_idle()
