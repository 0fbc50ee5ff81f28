#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a hostile or broken process does to the socket of a running Dwellmark.

  listen PATH LOG     listens at PATH (open to every user), appends whatever a client sends to
                      LOG and answers as the tracker would; runs until killed
  idle PATH COUNT     opens COUNT connections that send nothing, prints how many it made and
                      holds them until killed
  flood PATH BYTES    sends a request that announces BYTES of text and then sends them; prints
                      how many bytes went out before the other side hung up
  show PATH           sends a well-formed "show" request; prints the reply, or "closed"
"""
import os
import resource
import socket
import struct
import sys
import time


def connect(path, attempts=2000):
    for _ in range(attempts):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.connect(path)
            return s
        except (BlockingIOError, ConnectionRefusedError):
            s.close()
            time.sleep(0.005)  # the queue is full: the server takes them in its own time
        except OSError:
            s.close()
            return None
    return None


def listen(path, log):
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    os.chmod(path, 0o777)
    server.listen(16)
    print("listening", flush=True)
    while True:
        client, _ = server.accept()
        client.settimeout(2)
        try:
            data = client.recv(65536)
            with open(log, "ab") as out:
                out.write(data)
            client.sendall(b"k")
        except OSError:
            pass
        client.close()


def idle(path, count):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    held = []
    for _ in range(count):
        s = connect(path)
        if s is not None:
            held.append(s)
    print(len(held), flush=True)
    while True:
        time.sleep(60)


def flood(path, size):
    s = connect(path)
    if s is None:
        print(-1, flush=True)
        return
    sent = 0
    block = b"a" * 65536
    try:
        s.sendall(b"\x01" + struct.pack(">I", size))
        while sent < size:
            sent += s.send(block[: min(len(block), size - sent)])
    except OSError:
        pass
    print(sent, flush=True)


def show(path):
    s = connect(path, attempts=1)
    if s is None:
        print("closed", flush=True)
        return
    s.settimeout(5)
    try:
        s.sendall(b"\x00" + struct.pack(">I", 0xFFFFFFFF))
        reply = s.recv(1)
    except OSError:
        reply = b""
    print(reply.decode() if reply else "closed", flush=True)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "listen":
        listen(path, sys.argv[3])
    elif mode == "idle":
        idle(path, int(sys.argv[3]))
    elif mode == "flood":
        flood(path, int(sys.argv[3]))
    elif mode == "show":
        show(path)
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
