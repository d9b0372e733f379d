#!/usr/bin/env python3
"""tests/support/test-world on small commands: a step that leaves nothing
passes; a file it leaves in /tmp or the home, or an X server it leaves
running, turns it red and is named; what another program does in the
machine's /tmp meanwhile is never taken for the step's. Both where the
namespaces can be made and where they cannot (unshare refused)."""

import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WORLD = os.path.join(HERE, '..', '..', 'tests', 'support', 'test-world')

# Each row: a label, the step's shell command, whether it passes, and the
# texts the report must hold ({home} and {tmp} are the step's home and the
# /tmp it sees, which differ between the two ways of running).
ROWS = [
    ('leaves nothing', 'true', True, []),
    ('removes what it made', 'f=$(mktemp); rm "$f"; mkdir ~/.cache; rmdir ~/.cache', True, []),
    ('a file directly in /tmp', 'touch "${TMPDIR:-/tmp}/planted"', False, ['{tmp}/planted']),
    ('a file in the home', 'mkdir -p ~/.config/x && touch ~/.config/x/planted', False,
     ['{home}/.config/x/planted']),
    ('an X server left running', '(Xvfb :77 -nolisten tcp >/dev/null 2>&1 &); sleep 1', False,
     ['processes running', 'Xvfb :77']),
    ('a failing step keeps its status', 'exit 3', 3, []),
]


class TestWorld(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='test-world-test.')
        self.addCleanup(shutil.rmtree, self.folder, True)
        # Stands in for a machine where no namespace can be made.
        self.refusing = os.path.join(self.folder, 'refusing')
        os.mkdir(self.refusing)
        with open(os.path.join(self.refusing, 'unshare'), 'w') as f:
            f.write('#!/bin/sh\nexit 1\n')
        os.chmod(os.path.join(self.refusing, 'unshare'), 0o755)

    def world(self, command, refused, other=None):
        env = dict(os.environ)
        if refused:
            env['PATH'] = self.refusing + os.pathsep + env['PATH']
        step = subprocess.Popen([WORLD, os.path.join(self.folder, 'step'), 'bash', '-c', command],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if other:
            other()
        out, _ = step.communicate(timeout=120)
        return step.returncode, out

    def namespaces_refused(self):
        _, out = self.world('true', False)
        return 'unshare refused' in out

    def check_rows(self, refused):
        home, tmp = (os.path.join(self.folder, 'step', 'home'), os.path.join(self.folder, 'step', 'tmp')) \
            if refused else ('/tmp/home', '/tmp')
        for label, command, passes, named in ROWS:
            with self.subTest(label):
                status, out = self.world(command, refused)
                expected = 0 if passes is True else (1 if passes is False else passes)
                self.assertEqual(status, expected, out)
                for text in named:
                    self.assertIn(text.format(home=home, tmp=tmp), out)
                if passes is True:
                    self.assertNotIn('left', out)

    def test_in_namespaces_of_its_own(self):
        if self.namespaces_refused():
            self.skipTest('this machine makes no namespaces; the rows run as where they are refused')
        self.check_rows(refused=False)

    def test_where_namespaces_are_refused(self):
        self.check_rows(refused=True)

    def test_another_programs_files_in_tmp_are_not_the_steps(self):
        # Another user's program keeps making files in the machine's /tmp
        # while the step runs, and leaves them.
        made = []

        def other_program():
            for _ in range(5):
                fd, path = tempfile.mkstemp(prefix='other.', dir='/tmp')
                os.close(fd)
                made.append(path)
        try:
            for refused in (False, True):
                with self.subTest('refused' if refused else 'namespaces'):
                    status, out = self.world('sleep 0.5', refused, other_program)
                    self.assertEqual(status, 0, out)
                    self.assertNotIn('other.', out)
        finally:
            for path in made:
                os.unlink(path)


if __name__ == '__main__':
    unittest.main()
