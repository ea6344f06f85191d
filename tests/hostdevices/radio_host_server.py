#!/usr/bin/python3
"""A stand-in for the networked radio host: a WebSocket server on 127.0.0.1 (on the
port given as the argument, else an ephemeral one) that reports what it receives and
answers as the test tells it.

Events go to stdout as JSON lines:
  {"event": "listening", "port": N}, {"event": "connected"}, {"event": "disconnected"},
  {"event": "message", "hex": "..."}, {"event": "stopped"}, {"event": "pong", "id": ...}
Commands come on stdin as JSON lines:
  {"op": "answers", "isOpen": "0102" or null, "confirmDelay": seconds or null}
  {"op": "send", "hex": "..."}   a binary message to every client
  {"op": "stop"}                 close every connection and stop listening
  {"op": "ping", "id": ...}      answered with a pong once everything before it is done
"""
import asyncio
import json
import sys

import websockets

clients = set()
answers = {"isOpen": None, "confirmDelay": None}


def emit(**event):
    print(json.dumps(event), flush=True)


async def confirm_later(ws, delay):
    await asyncio.sleep(delay)
    try:
        await ws.send(b"\x0a")
    except websockets.ConnectionClosed:
        pass


async def handler(ws, path=None):
    clients.add(ws)
    emit(event="connected")
    try:
        async for message in ws:
            data = message.encode() if isinstance(message, str) else bytes(message)
            emit(event="message", hex=data.hex(), text=isinstance(message, str))
            tag = data[0] if data else None
            if tag == 0x08 and answers["isOpen"] is not None:
                await ws.send(b"\x08" + bytes.fromhex(answers["isOpen"]))
            elif tag == 0x09 and answers["confirmDelay"] is not None:
                asyncio.ensure_future(confirm_later(ws, answers["confirmDelay"]))
    except websockets.ConnectionClosed:
        pass
    finally:
        clients.discard(ws)
        emit(event="disconnected")


async def main():
    loop = asyncio.get_running_loop()
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    server = await websockets.serve(handler, "127.0.0.1", port)
    emit(event="listening", port=server.sockets[0].getsockname()[1])
    # Room for a command carrying a message larger than the device accepts.
    reader = asyncio.StreamReader(limit=1024 * 1024)
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    while True:
        line = await reader.readline()
        if not line:
            break
        command = json.loads(line)
        op = command["op"]
        if op == "answers":
            answers["isOpen"] = command.get("isOpen")
            answers["confirmDelay"] = command.get("confirmDelay")
        elif op == "send":
            for ws in list(clients):
                await ws.send(bytes.fromhex(command["hex"]))
        elif op == "stop":
            server.close()
            await server.wait_closed()
            emit(event="stopped")
        elif op == "ping":
            emit(event="pong", id=command.get("id"))
    server.close()
    await server.wait_closed()


asyncio.run(main())
