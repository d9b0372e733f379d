#!/usr/bin/env python3
"""scripts/check-layers on tiny trees: a clean ladder passes, and each kind of
fault it is there for is found and named."""

import importlib.machinery
import importlib.util
import json
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_loader = importlib.machinery.SourceFileLoader('check_layers', os.path.join(HERE, '..', 'check-layers'))
_spec = importlib.util.spec_from_loader('check_layers', _loader)
check_layers = importlib.util.module_from_spec(_spec)
_loader.exec_module(check_layers)

LAYERS = 'Base\nApp/core\nApp/a App/b\nApp/top\n'

# A clean ladder: top uses both siblings' windows, b uses a's logic, tests of
# b assemble a's windows.
CLEAN = {
    'Base/Util.h': '',
    'App/core/Core.h': '#include "Base/Util.h"\n',
    'App/a/Logic.h': '#include "App/core/Core.h"\n',
    'App/a/Logic.cpp': '#include "App/a/Logic.h"\n',
    'App/a/Window.h': '#include "Logic.h"\n',
    'App/a/Window.cpp': '#include "App/a/Window.h"\n',
    'App/b/Tool.cpp': '#include "App/a/Logic.h"\n',
    'App/b/tests/ToolTest.cpp': '#include "App/a/Window.h"\n',
    'App/top/Frame.cpp': '#include "App/a/Window.h"\n#include "App/b/Tool.h"\n',
    'Other/Program.cpp': '#include "App/top/Frame.h"\n',
}

TARGETS = {
    'App/a/Logic.cpp': 'app_a',
    'App/a/Window.cpp': 'app_a_ui',
    'App/b/Tool.cpp': 'app_b_ui',
    'App/top/Frame.cpp': 'app_top_ui',
    'Base/Util.cpp': 'base',
}

CLEAN_LINKS = [('app_top_ui', 'app_a_ui'), ('app_top_ui', 'app_b_ui'), ('app_b_ui', 'app_a'),
               ('app_a_ui', 'app_a'), ('app_a', 'base')]


class CheckLayersTest(unittest.TestCase):
    def run_check(self, files, links=None):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, 'layers'), 'w') as f:
                f.write(LAYERS)
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), 'w') as f:
                    f.write(text)
            build = os.path.join(root, 'build')
            os.makedirs(os.path.join(build, 'layers'))
            entries = [{'file': os.path.join(root, source), 'directory': build,
                        'command': f'c++ -o App/CMakeFiles/{target}.dir/x.o -c {source}'}
                       for source, target in TARGETS.items()]
            with open(os.path.join(build, 'compile_commands.json'), 'w') as f:
                json.dump(entries, f)
            names = sorted({t for link in (links or []) for t in link})
            with open(os.path.join(build, 'layers', 'graph.dot'), 'w') as f:
                f.write('digraph "Folivex" {\n')
                for i, name in enumerate(names):
                    f.write(f'    "node{i}" [ label = "{name}", shape = octagon ];\n')
                for a, b in links or []:
                    f.write(f'    "node{names.index(a)}" -> "node{names.index(b)}" // {a} -> {b}\n')
                f.write('}\n')
            problems = []
            layers = check_layers.read_layers(os.path.join(root, 'layers'))
            owners, sources = check_layers.read_targets(build)
            problems += check_layers.check_includes(root, layers, check_layers.window_headers(owners, root))
            problems += check_layers.check_links(os.path.join(build, 'layers', 'graph.dot'), sources, layers, root)
            return problems

    def test_a_clean_ladder_passes(self):
        self.assertEqual(self.run_check(CLEAN, CLEAN_LINKS), [])

    def test_each_fault_is_found(self):
        cases = [
            ('an upward include', {'App/core/Core.h': '#include "Base/Util.h"\n#include "App/a/Logic.h"\n'}, [],
             'App/core/Core.h:2: includes "App/a/Logic.h", of the higher layer App/a'),
            ('an upward include in a test', {'App/a/tests/LogicTest.cpp': '#include "App/top/Frame.h"\n'}, [],
             'App/a/tests/LogicTest.cpp:1: includes "App/top/Frame.h", of the higher layer App/top'),
            ("a sibling's window", {'App/b/Tool.cpp': '#include "App/a/Window.h"\n'}, [],
             'App/b/Tool.cpp:1: includes "App/a/Window.h", a window of its sibling App/a'),
            ('an upward include in angle brackets', {'App/core/Core.h': '#include <App/top/Frame.h>\n'}, [],
             'App/core/Core.h:1: includes "App/top/Frame.h", of the higher layer App/top'),
            ('an upward include relative to its file',
             {'App/a/tests/LogicTest.cpp': '#include "../../top/Frame.h"\n'}, [],
             'App/a/tests/LogicTest.cpp:1: includes "App/top/Frame.h" (spelled ../../top/Frame.h),'
             ' of the higher layer App/top'),
            ('an upward include from the top spelled with ./',
             {'App/core/Core.h': '#include "./App/top/Frame.h"\n'}, [],
             'App/core/Core.h:1: includes "App/top/Frame.h" (spelled ./App/top/Frame.h), of the higher layer App/top'),
            ("a sibling's window relative to its file", {'App/b/Tool.cpp': '#include "../a/Window.h"\n'}, [],
             'App/b/Tool.cpp:1: includes "App/a/Window.h" (spelled ../a/Window.h), a window of its sibling App/a'),
            ('an upward link', {}, [('app_a', 'app_top_ui')],
             'library app_a (App/a) links app_top_ui of the higher layer App/top'),
            ("a sibling's window library", {}, [('app_b_ui', 'app_a_ui')],
             'library app_b_ui (App/b) links app_a_ui, the windows of its sibling App/a'),
            ('a cycle', {}, [('app_a', 'app_a_ui')],
             'libraries link in a cycle: app_a -> app_a_ui -> app_a'),
        ]
        for label, files, links, expected in cases:
            with self.subTest(label):
                problems = self.run_check({**CLEAN, **files}, CLEAN_LINKS + links)
                self.assertIn(expected, problems)


if __name__ == '__main__':
    unittest.main()
