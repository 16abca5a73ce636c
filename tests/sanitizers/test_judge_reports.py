#!/usr/bin/env python3
"""The sanitizer reports' judge: which reports fail a test, and that the test's own status stays."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import judge_reports  # noqa: E402

NEW = "    #0 0x55d0c0 in operator new(unsigned long) (/b/tests/test_x+0xf69c0d) (BuildId: 59d5)\n"
WEB = "    #{} 0x7fc3737c14b8  (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x41c14b8) (BuildId: 9007)\n"
OURS = "    #1 0x564cc6 in platform::WebView::WebView()::$_3::operator()(bool) const /src/platform/WebView.cpp:138:9\n"
QT = "    #1 0x7fea0c in QNetworkAccessManager::createRequest() (/lib/x86_64-linux-gnu/libQt6Network.so.6+0x16cb35)\n"
UNLOADED = "    #1 0x7f936d8bfed5  (<unknown module>)\n"
PULSE = "    #1 0x7f8e37 in pa_xmalloc (/lib/x86_64-linux-gnu/libpulse.so.0+0x3a956) (BuildId: 22eb)\n"


def leak(kind, *frames):
    return f"{kind} leak of 80 byte(s) in 1 object(s) allocated from:\n" + NEW + "".join(frames) + "\n"


HEADER = "\n=================================================================\n==7==ERROR: LeakSanitizer: detected memory leaks\n\n"
SUMMARY = "SUMMARY: AddressSanitizer: 80 byte(s) leaked in 1 allocation(s).\n"


class Judge(unittest.TestCase):
    def test_reports(self):
        cases = {
            "web engine's own leak": (leak("Direct", WEB.format(1), WEB.format(2)), False),
            "pulse's own leak": (leak("Direct", PULSE), False),
            "a leak of a module unloaded before the check": (leak("Direct", UNLOADED), False),
            "our leak in a web engine callback": (leak("Direct", OURS, WEB.format(2)), True),
            "a leak from Qt's network code": (leak("Direct", QT, WEB.format(2)), True),
            "a leak with no caller frame": (leak("Direct"), True),
            "indirect leaks follow their direct one": (leak("Direct", PULSE) + leak("Indirect", OURS), False),
            "a later direct leak of ours": (leak("Direct", PULSE) + leak("Direct", OURS), True),
        }
        for name, (blocks, fails) in cases.items():
            with self.subTest(name):
                self.assertEqual(judge_reports.judge(HEADER + blocks + SUMMARY)[0], fails)

    def test_errors_always_fail(self):
        for text in ["==9==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020\n",
                     "/src/a.cpp:71:117: runtime error: signed integer overflow\n"]:
            with self.subTest(text):
                self.assertTrue(judge_reports.judge(text)[0])

    def test_exit_status(self):
        with tempfile.TemporaryDirectory() as folder:
            run = lambda status: judge_reports.main(["judge", str(status), folder])
            self.assertEqual(run(0), 0)
            self.assertEqual(run(3), 3)
            (pathlib.Path(folder) / "report.11").write_text(HEADER + leak("Direct", WEB.format(1)) + SUMMARY)
            self.assertEqual(run(0), 0)
            self.assertEqual(run(2), 2)
            (pathlib.Path(folder) / "report.12").write_text(HEADER + leak("Direct", OURS) + SUMMARY)
            self.assertEqual(run(0), 1)


if __name__ == "__main__":
    unittest.main()
