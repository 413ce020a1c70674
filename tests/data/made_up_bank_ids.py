#!/usr/bin/env python3
# The statement files the tests read carry made-up bank ids: every <BANKID>
# of tests/data begins with 99, which no bank's routing number does (their
# first two digits are 00-12, 21-32, 61-72 or 80), so no test file names a
# real bank.
#
#   made_up_bank_ids.py <folder>   check every .ofx and .qfx file under it
import os
import re
import sys

BANK_ID = re.compile(rb"<BANKID>\s*([^<\s]*)")


def real_looking_ids(folder):
    """(file, bank id) of each bank id under the folder that is not made up,
    and the number of statement files read."""
    found = []
    read = 0
    for root, folders, files in os.walk(folder):
        folders.sort()
        for name in sorted(files):
            if not name.lower().endswith((".ofx", ".qfx")):
                continue
            path = os.path.join(root, name)
            read += 1
            with open(path, "rb") as statement:
                for match in BANK_ID.finditer(statement.read()):
                    bank_id = match.group(1).decode("ascii", "replace")
                    if bank_id and not bank_id.startswith("99"):
                        found.append((os.path.relpath(path, folder), bank_id))
    return found, read


def main():
    if len(sys.argv) != 2:
        print("usage: made_up_bank_ids.py <folder>")
        return 2
    found, read = real_looking_ids(sys.argv[1])
    for path, bank_id in found:
        print(f"{path}: bank id {bank_id} is not a made-up one (use 99...)")
    if not read:
        print(f"no statement files under {sys.argv[1]}")
    return 1 if found or not read else 0


if __name__ == "__main__":
    sys.exit(main())
