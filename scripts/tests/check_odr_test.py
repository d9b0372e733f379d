#!/usr/bin/env python3
"""scripts/check-odr on snippets: a class defined twice at namespace scope is
found; the forms that cannot clash are not."""

import importlib.machinery
import importlib.util
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_loader = importlib.machinery.SourceFileLoader('check_odr', os.path.join(HERE, '..', 'check-odr'))
_spec = importlib.util.spec_from_loader('check_odr', _loader)
check_odr = importlib.util.module_from_spec(_spec)
_loader.exec_module(check_odr)


class Definitions(unittest.TestCase):
    def test_which_definitions_can_clash(self):
        cases = [
            ('struct Row {\n int id;\n};', ['Row']),
            ('class CRow final : public Base { };', ['CRow']),
            ('namespace A::B { struct Row { }; }', ['A::B::Row']),
            ('extern "C" { struct Row { }; }', ['Row']),
            ('namespace { struct Row { }; }', []),  # one file's own
            ('namespace A { namespace { struct Row { }; } }', []),
            ('struct Row;', []),  # declared only
            ('void f() { struct Local { }; }', []),
            ('class Outer { struct Inner { }; };', ['Outer']),
            ('template <> struct std::hash<Row> { };', []),
            ('template <typename T> struct Box { };', ['Box']),
            ('enum class Kind { a };', []),
            ('// struct Commented { };\nconst char* s = "struct Quoted { }";', []),
            ('#define MAKE struct Macro {\n', []),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(check_odr.definitions(text), expected)


if __name__ == '__main__':
    unittest.main()
