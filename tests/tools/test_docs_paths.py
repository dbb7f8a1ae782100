"""The files and scene objects that the contributors' documents name exist (run by CTest as DocsPaths)."""

import os
import re
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DOCS = ["README.md", "docs/scripting.md"]
# Repository paths as the documents write them; a path with a placeholder (<pack>, NN) is a pattern.
FILE = re.compile(r"(?<![\w/.$-])(?:tests|src|tools|content|docs|bench)/[\w./-]*\w")
# Object paths: `/Canvas/Panels/Pause`, `/Canvas/HUD/Timer/TimeText@Text` (after a blank or a backquote).
OBJECT = re.compile(r"(?:(?<=[\s`])|^)(/[A-Z]\w*(?:/\w+)*)(?:@\w+)?", re.M)
BUILT_TREES = os.path.join(ROOT, "tests", "fixtures", "packs", "farm_built")


def text_of(doc):
    with open(os.path.join(ROOT, doc), encoding="utf-8") as f:
        return f.read()


def farm_objects():
    paths = set()
    for name in os.listdir(BUILT_TREES):
        with open(os.path.join(BUILT_TREES, name), encoding="utf-8") as f:
            paths.update(line.split("\t", 1)[0] for line in f)
    return paths


class DocumentedPaths(unittest.TestCase):
    def test_every_file_named_exists(self):
        for doc in DOCS:
            for path in sorted(set(FILE.findall(text_of(doc)))):
                with self.subTest(doc=doc, path=path):
                    self.assertTrue(os.path.exists(os.path.join(ROOT, path)), f"{doc} names {path}")

    def test_every_farm_object_named_in_the_script_guide_exists(self):
        objects = farm_objects()
        named = {m.group(1) for m in OBJECT.finditer(text_of("docs/scripting.md"))}
        self.assertIn("/Canvas/Panels/Pause", named)
        for path in sorted(named):
            with self.subTest(path=path):
                self.assertIn(path, objects, "docs/scripting.md names an object the farm's scenes do not have")


if __name__ == "__main__":
    unittest.main()
