#!/usr/bin/env python3
# windows.txt and applications.txt as a year of use leaves them: browser-tab titles, counts
# from a heavy-tailed spread ("year") or from 100 to 1,000 hours ("long"), times of day.
# Usage: bench/make_history.py FOLDER KEYS year|long
import random, sys
folder, keys, spread = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(16)
def count():
    if spread == "long":
        return rng.randint(120_000, 1_200_000)
    # Most tabs are seen a few times, a few for hundreds of hours.
    return min(int(1.0 / (1.0 - rng.random()) ** 1.3), 400_000)
def last():
    return "%02d:%02d" % (rng.randrange(24), rng.randrange(60))
with open(folder + "/windows.txt", "w", encoding="utf-8", newline="") as f:
    out = []
    for i in range(keys):
        title = "Issue %d: Something about topic %d - Project tracker - Browser" % (
            i, i * 7919 % 100003)
        out.append("%s | browser\r\n%d\r\n%s\r\n" % (title, count(), last()))
        if len(out) == 10000:
            f.write("".join(out))
            out = []
    f.write("".join(out))
with open(folder + "/applications.txt", "w", encoding="utf-8", newline="") as f:
    if keys:
        for a in range(40):
            f.write("app%d /usr/bin/app%d\r\n%d\r\n%s\r\n" % (a, a, count() * 50, last()))
