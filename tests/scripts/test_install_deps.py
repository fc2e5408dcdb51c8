# SPDX-License-Identifier: GPL-3.0-or-later
"""scripts/install-deps where it cannot install at once: a user without root and without
sudo, and another package manager holding apt's lock. The script runs from a copy with a
package list of one missing package, on a PATH of its own: `id` and `dpkg-query` are fakes,
apt-get is the real one on an apt tree of its own (APT_CONFIG), whose locks a small holder
process takes the way a running package manager does."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE = os.environ.get("KS_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
PACKAGE = "ks-test-no-such-package"
TOOLS = ("bash", "dirname", "grep", "mktemp", "rm", "sleep", "cat", "tail")

HOLDER = textwrap.dedent("""
    import fcntl, os, sys
    fds = []
    for path in sys.argv[1:]:
        fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o640)
        fcntl.lockf(fd, fcntl.LOCK_EX)
        fds.append(fd)
    print("held", flush=True)
    sys.stdin.readline()
""")


def write(path, text, mode=0o644):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, mode)


class InstallDeps(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="ks-install-deps-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        scripts = os.path.join(self.tmp, "scripts")
        os.mkdir(scripts)
        self.script = os.path.join(scripts, "install-deps")
        shutil.copy(os.path.join(SOURCE, "scripts", "install-deps"), self.script)
        write(os.path.join(scripts, "packages.txt"), f"# one package\n{PACKAGE}\n")
        self.bin = os.path.join(self.tmp, "bin")
        os.mkdir(self.bin)
        for tool in TOOLS:
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))
        write(os.path.join(self.bin, "id"), '#!/bin/sh\necho "$KS_FAKE_UID"\n', 0o755)
        write(os.path.join(self.bin, "dpkg-query"), "#!/bin/sh\nexit 1\n", 0o755)

    def env(self, uid, **extra):
        env = {"PATH": self.bin, "KS_FAKE_UID": str(uid), "HOME": self.tmp, "TMPDIR": self.tmp}
        env.update(extra)
        return env

    def apt_tree(self):
        """An apt of its own: empty sources, its own status file, lists, cache and locks."""
        root = os.path.join(self.tmp, "apt")
        for d in ("state/lists/partial", "cache/archives/partial", "etc/apt.conf.d",
                  "etc/sources.list.d", "etc/preferences.d"):
            os.makedirs(os.path.join(root, d))
        write(os.path.join(root, "state/status"), "")
        write(os.path.join(root, "etc/sources.list"), "")
        config = os.path.join(root, "apt.conf")
        write(config, textwrap.dedent(f"""\
            Dir::State "{root}/state";
            Dir::State::status "{root}/state/status";
            Dir::Cache "{root}/cache";
            Dir::Etc "{root}/etc";
            Dir::Etc::main "/dev/null";
            Dir::Etc::parts "{root}/etc/apt.conf.d";
            Dir::Log "{root}/log";
            """))
        os.symlink(shutil.which("apt-get"), os.path.join(self.bin, "apt-get"))
        locks = [os.path.join(root, "state", name) for name in ("lock-frontend", "lock", "lists/lock")]
        return config, locks

    def hold(self, locks):
        holder = subprocess.Popen([sys.executable, "-c", HOLDER, *locks], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait, 30)
        self.addCleanup(holder.stdin.close)
        self.addCleanup(holder.stdout.close)
        self.assertEqual(holder.stdout.readline().strip(), "held")
        return holder

    def test_without_root_or_sudo_it_names_the_packages_and_the_root_command(self):
        ran = os.path.join(self.tmp, "apt-get-ran")
        write(os.path.join(self.bin, "apt-get"), f'#!/bin/sh\ntouch "{ran}"\n', 0o755)
        os.symlink(shutil.which("touch"), os.path.join(self.bin, "touch"))
        res = subprocess.run([self.script], env=self.env(1000), capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(res.returncode, 1, res.stderr)
        self.assertIn(f"1 Debian package(s) are missing: {PACKAGE}", res.stderr)
        self.assertIn("you are not root and sudo is not installed", res.stderr)
        self.assertIn(f"  su -c 'apt-get update && apt-get install --no-install-recommends {PACKAGE}'",
                      res.stderr)
        self.assertNotIn("command not found", res.stderr)
        self.assertFalse(os.path.exists(ran), "apt-get ran")

    def test_a_held_lock_is_waited_for_and_said(self):
        config, locks = self.apt_tree()
        holder = self.hold(locks)
        script = subprocess.Popen([self.script], env=self.env(0, APT_CONFIG=config, KS_APT_LOCK_TIMEOUT="120"),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: script.poll() is None and script.kill())
        lines = []
        for line in script.stdout:
            lines.append(line)
            if "waiting" in line:
                break
        self.assertIn(f"Installing 1 Debian package(s): {PACKAGE}\n", lines)
        self.assertRegex(lines[-1], r"^Another package manager is running \(Could not get lock "
                         + rf".*/state/lists/lock\. It is held by process {holder.pid} \([^)]*\)\); "
                         + r"waiting for it to finish \(up to 120s, KS_APT_LOCK_TIMEOUT\)")
        holder.stdin.close()   # the other package manager ends
        out, err = script.communicate(timeout=120)
        # apt went on once the lock was free: it is the missing package that fails it now.
        self.assertEqual(script.returncode, 1, err)
        self.assertIn(f"Unable to locate package {PACKAGE}", err)
        self.assertNotIn("still held", err)
        self.assertNotIn("waiting", out, "said once")

    def test_a_lock_held_too_long_fails_with_a_reason(self):
        config, locks = self.apt_tree()
        self.hold(locks[:1])   # the install's lock only: the update goes through
        res = subprocess.run([self.script], env=self.env(0, APT_CONFIG=config, KS_APT_LOCK_TIMEOUT="1"),
                             capture_output=True, text=True, timeout=120)
        self.assertEqual(res.returncode, 1, res.stderr)
        self.assertIn("/state/lock-frontend. It is held by process", res.stdout)
        self.assertIn("apt's lock is still held after 1s", res.stderr)


if __name__ == "__main__":
    unittest.main()
