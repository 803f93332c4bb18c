#!/bin/sh
# The login program busybox's telnetd runs in the test network: a fixed line, then
# cat, which sends every line back. Never a login or a shell.
echo "centinex test login: lines come back"
exec cat
