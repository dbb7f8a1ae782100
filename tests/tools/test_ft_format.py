"""Tests of tools/ft_format, the content formatter (run by CTest as FtFormat)."""

import difflib
import importlib.machinery
import importlib.util
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "ft_format")


def _load_tool():
    loader = importlib.machinery.SourceFileLoader("ft_format", TOOL)
    found = importlib.util.spec_from_loader("ft_format", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


ft = _load_tool()


def values(text):
    """The document with every number as its spelling and every object as its ordered key list."""
    return json.loads(text, parse_float=str, parse_int=str, parse_constant=str, object_pairs_hook=list)


def run(*args, stdin=None):
    return subprocess.run([sys.executable, TOOL, *args], input=stdin, capture_output=True, text=True)


class RoundTrip(unittest.TestCase):
    # (what is written, its canonical form)
    CASES = [
        ("numbers keep their spelling",
         '{"a":[1.0,1e3,-0.50,1E+2,0,-0,12345678901234567890,1e-7,0.1000000000000000055511]}',
         '{\n  "a": [1.0, 1e3, -0.50, 1E+2, 0, -0, 12345678901234567890, 1e-7, 0.1000000000000000055511]\n}\n'),
        ("texts keep their escapes and their characters",
         r'{"e":"\u00e9","raw":"é","pair":"\ud83d\ude00","slash":"\/","bs":"\\u00e9","q":"\"\n\t"}',
         '{\n  "e": "\\u00e9",\n  "raw": "é",\n  "pair": "\\ud83d\\ude00",\n  "slash": "\\/",\n'
         '  "bs": "\\\\u00e9",\n  "q": "\\"\\n\\t"\n}\n'),
        ("empty arrays and objects, alone and nested",
         '{"a":[],"o":{},"in":[[],{}],"deep":{"x":{}}}',
         '{\n  "a": [],\n  "o": {},\n  "in": [\n    [],\n    {}\n  ],\n  "deep": {\n    "x": {}\n  }\n}\n'),
        ("keys stay in the order written, not sorted",
         '{"z":1,"a":2,"m":{"b":true,"a":null}}',
         '{\n  "z": 1,\n  "a": 2,\n  "m": {\n    "b": true,\n    "a": null\n  }\n}\n'),
        ("arrays of scalars on one line, arrays holding containers one element a line",
         '{"v":[0,"x",true,false,null],"pairs":[["car","obstacle"]],"objs":[{"n":1}]}',
         '{\n  "v": [0, "x", true, false, null],\n  "pairs": [\n    ["car", "obstacle"]\n  ],\n'
         '  "objs": [\n    {\n      "n": 1\n    }\n  ]\n}\n'),
        ("blanks, tabs, CR LF line ends and a byte order mark go",
         '\ufeff {\r\n\t"a" :\t[ 1 ,2 ] ,\r\n "b":"x y"  }  \r\n',
         '{\n  "a": [1, 2],\n  "b": "x y"\n}\n'),
        ("a scalar or an empty document at the top",
         ' "only" ', '"only"\n'),
        ("the deepest nesting a pack may hold; past the width even [1] takes three lines",
         "[" * 63 + "[1]" + "]" * 63,
         "".join("  " * i + "[\n" for i in range(64)) + "  " * 64 + "1\n"
         + "".join("  " * i + "]\n" for i in reversed(range(64)))),
        # '  "k": ' is 7 characters, the comma 1: an array of 92 characters is the longest kept on one line.
        ("an array of scalars stays on one line up to 100 characters",
         '{"k":["' + "a" * 88 + '"],"z":0}',
         '{\n  "k": ["' + "a" * 88 + '"],\n  "z": 0\n}\n'),
        ("a longer one takes a line per element",
         '{"k":["' + "a" * 44 + '","' + "b" * 41 + '"]}',
         '{\n  "k": [\n    "' + "a" * 44 + '",\n    "' + "b" * 41 + '"\n  ]\n}\n'),
    ]

    def test_canonical_form_keeps_every_value(self):
        for name, text, canonical in self.CASES:
            with self.subTest(name):
                out = ft.format_text(text)
                self.assertEqual(out, canonical)
                self.assertEqual(values(out), values(text.lstrip("\ufeff")))
                self.assertEqual(ft.format_text(out), out, "the canonical form is a fixed point")

    def test_every_pack_file_keeps_its_values(self):
        # The whole of the game's content: formatting keeps every value, spelling and key order,
        # and a second pass changes nothing.
        root = os.path.join(os.path.dirname(TOOL), "..", "content")
        files = ft.pack_files(root)
        self.assertGreater(len(files), 10)
        for path in files:
            with self.subTest(path):
                text = ft.read(path)
                out = ft.format_text(text)
                self.assertEqual(values(out), values(text.lstrip("\ufeff")))
                self.assertEqual(ft.format_text(out), out)

    def test_a_changed_value_changes_one_line(self):
        before = ft.format_text(
            '{"objects":[{"name":"Car","position":[0,1,2],"components":[{"type":"Rigidbody","mass":1200}]}]}')
        for old, new in [('"mass": 1200', '"mass": 1250'), ("[0, 1, 2]", "[0, 1.5, 2]"),
                         ('"Car"', '"Tractor"')]:
            with self.subTest(new):
                edited = before.replace(old, new)
                after = ft.format_text(edited)
                changed = [l for l in difflib.ndiff(before.splitlines(), after.splitlines())
                           if l.startswith(("+ ", "- "))]
                self.assertEqual(len(changed), 2, changed)


class Refusals(unittest.TestCase):
    # (what is written, where and what the refusal says)
    CASES = [
        ('{"a": 1, // the mass\n"b": 2}', "1:10: a comment"),
        ('{"a": /* x */ 1}', "1:7: a comment"),
        ('{"a": 1,\n "a": 2}', '2:2: the key "a" appears twice'),
        ('{"a": [1, 2,]}', "1:13: unexpected ']'"),
        ('{"a": 1,}', "1:9: expected a key"),
        ('{"a": "\\ud83d"}', "1:8: a \\u escape of half a character"),
        ('{"a": "\\ude00\\ud83d"}', "1:8: a \\u escape of half a character"),
        ('{"a": "tab\there"}', "1:11: a control character"),
        ('{"a": "\\x41"}', "1:8: an unknown escape"),
        ('{"a": "open', "1:7: a text that never ends"),
        ('[01]', "1:2: a malformed number"),
        ('[1.]', "1:2: a malformed number"),
        ('[.5]', "1:2: unexpected '.'"),
        ('[+1]', "1:2: unexpected '+'"),
        ('[1e]', "1:2: a malformed number"),
        ('[NaN]', "1:2: unexpected 'N'"),
        ('{"a" 1}', "1:6: expected ':'"),
        ('[1] [2]', "1:5: more after the end"),
        ('  \n ', "2:2: the file is empty"),
        ('{"a": [1', "1:9: unexpected end"),
        ("[" * 65 + "]" * 65, "1:65: arrays and objects nested deeper than 64"),
    ]

    def test_malformed_text_is_refused_naming_line_and_column(self):
        for text, message in self.CASES:
            with self.subTest(text[:30]):
                with self.assertRaises(ft.FormatError) as e:
                    ft.format_text(text)
                self.assertTrue(str(e.exception).startswith(message), str(e.exception))


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        self.files = {
            "farm/project.json": '{"name":"farm","scenes":["scenes/menu.json"]}',
            "farm/scenes/menu.json": ft.format_text('{"objects":[{"name":"Canvas"}]}'),
            "farm/prefabs/ui/Panel.json": '{"name": "Panel",\n "layer": "UI"}',
            "farm/config/remote_defaults.json": '{"not":"a pack file"}',
            "farm/notes.txt": "{",
        }
        for rel, text in self.files.items():
            path = self.path(rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, rel):
        return os.path.join(self.root, rel)

    def text(self, rel):
        with open(self.path(rel), encoding="utf-8") as f:
            return f.read()

    def test_check_lists_the_files_not_canonical_and_fails(self):
        r = run("--check", self.root)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertEqual(sorted(r.stdout.split()),
                         sorted([self.path("farm/project.json"), self.path("farm/prefabs/ui/Panel.json")]))
        self.assertIn("2 of 3 files not in canonical form", r.stderr)
        for rel, text in self.files.items():
            self.assertEqual(self.text(rel), text, "--check writes nothing")

    def test_rewrite_changes_only_the_pack_files_not_canonical(self):
        menu = self.path("farm/scenes/menu.json")
        os.utime(menu, (1, 1))
        os.chmod(self.path("farm/project.json"), 0o640)
        r = run(self.root)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.text("farm/prefabs/ui/Panel.json"), '{\n  "name": "Panel",\n  "layer": "UI"\n}\n')
        self.assertEqual(self.text("farm/project.json"),
                         '{\n  "name": "farm",\n  "scenes": ["scenes/menu.json"]\n}\n')
        self.assertEqual(os.stat(self.path("farm/project.json")).st_mode & 0o777, 0o640)
        self.assertEqual(os.stat(menu).st_mtime, 1, "a canonical file is not written again")
        self.assertEqual(self.text("farm/config/remote_defaults.json"), self.files["farm/config/remote_defaults.json"])
        self.assertEqual([n for n in os.listdir(self.path("farm")) if n.startswith(".ft_format")], [])
        self.assertEqual(run("--check", self.root).returncode, 0)

    def test_a_broken_file_is_named_and_left_as_it_was(self):
        broken = "farm/scenes/broken.json"
        with open(self.path(broken), "w", encoding="utf-8") as f:
            f.write('{"objects": [\n  {"name": "A",}]}')
        with open(self.path("farm/scenes/latin1.json"), "wb") as f:
            f.write(b'{"name": "\xe9"}')
        for args in (["--check", self.root], [self.root]):
            with self.subTest(args[0]):
                r = run(*args)
                self.assertEqual(r.returncode, 2)
                self.assertIn(self.path(broken) + ":2:16: expected a key", r.stderr)
                self.assertIn(self.path("farm/scenes/latin1.json") + ":1: the file is not UTF-8", r.stderr)
                self.assertEqual(self.text(broken), '{"objects": [\n  {"name": "A",}]}')
        # The other files were still formatted by the run that rewrites.
        self.assertEqual(run("--check", self.path("farm/prefabs")).returncode, 0)

    def test_standard_input_and_bad_arguments(self):
        r = run("-", stdin='{"a":[1.50]}')
        self.assertEqual((r.returncode, r.stdout), (0, '{\n  "a": [1.50]\n}\n'))
        r = run("-", stdin='{"a":1,"a":2}')
        self.assertEqual(r.returncode, 2)
        self.assertIn('<stdin>:1:8: the key "a" appears twice', r.stderr)
        self.assertEqual(run(self.path("missing")).returncode, 2)
        self.assertEqual(run("--fix").returncode, 2)


if __name__ == "__main__":
    unittest.main()
