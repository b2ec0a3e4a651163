"""The commands in tools/ as the README gives them: each says what it does with --help, and an unknown option is
an error that starts nothing."""

import os
import subprocess
import unittest

SOURCE = os.environ.get("BIVORA_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))

# command: words its help must name (its options and the tree it uses)
HELP = {
    "run": ["--build-only", "--help", "build-run/", "build/"],
    "test": ["--quick", "--help", "build/", "ctest -L unit"],
    "install-deps": ["--tests"],
    "as-root": ["sudo", "COMMAND"],
}


def tool(name, *arguments):
    return subprocess.run([os.path.join(SOURCE, "tools", name), *arguments], capture_output=True, text=True,
                          timeout=30, cwd=SOURCE)


class Tools(unittest.TestCase):
    def test_help_says_what_each_does_and_its_options(self):
        for name, words in HELP.items():
            for flag in ("--help", "-h"):
                with self.subTest(name, flag=flag):
                    answer = tool(name, flag)
                    self.assertEqual((answer.returncode, answer.stderr), (0, ""))
                    for word in words:
                        self.assertIn(word, answer.stdout)

    def test_an_unknown_option_is_an_error_that_starts_nothing(self):
        for name, arguments in [("run", ["--quick"]), ("run", ["--build-only", "extra"]), ("test", ["--quik"]),
                                ("test", ["--quick", "--help"]), ("install-deps", ["--test"]), ("as-root", ["-x"])]:
            with self.subTest(name, arguments=arguments):
                answer = tool(name, *arguments)
                self.assertEqual(answer.returncode, 2, answer.stdout + answer.stderr)
                self.assertEqual(answer.stdout, "")
                self.assertNotEqual(answer.stderr, "", "it says why")

    def test_as_root_runs_the_command_as_root(self):
        if os.getuid() != 0:
            self.skipTest("as a user it asks sudo, which may want a password")
        answer = tool("as-root", "id", "-u")
        self.assertEqual((answer.returncode, answer.stdout), (0, "0\n"))


if __name__ == "__main__":
    unittest.main()
