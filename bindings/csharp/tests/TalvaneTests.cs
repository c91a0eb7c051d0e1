// Tests of Talvane.cs against the native library. Built with the binding
// into one program, which prints each failure and exits with 1 if any:
//
//     mcs -out:TalvaneTests.exe bindings/csharp/Talvane.cs bindings/csharp/tests/TalvaneTests.cs
//     LD_LIBRARY_PATH=build/release/bin mono TalvaneTests.exe
//
// With --without-library it runs only the test of what a host is told when
// the native library is nowhere to be found; run it so, with no Talvane on
// the library search path.

using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using System.Threading;

namespace Talvane.Tests
{
    static class TalvaneTests
    {
        const uint First = Table.FirstCapacity;
        // Around each point where the copy of a text fills its buffer exactly.
        static readonly uint[] LongLengths = { 0, 1, First - 2, First - 1, First, First + 1, 2 * First - 1, 2 * First, 4 * First + 3, 100000 };

        static readonly Encoding Utf8 = new UTF8Encoding(false);
        static readonly Encoding Latin1 = Encoding.GetEncoding("iso-8859-1");
        static readonly Encoding Cp1252 = Encoding.GetEncoding(1252);

        // (section, id, text) found in the fixture.
        static readonly Entry[] Found =
        {
            new Entry("Menu", 1, Bytes("Open")),
            new Entry("  MENU ", 2, Bytes("Save as...")),
            new Entry("messages", 10, Bytes("Are you sure? (y/n)")),
            new Entry("Ação", 1, Utf8.GetBytes("Canção")),
            new Entry(" ação ", 1, Utf8.GetBytes("Canção")),  // A and a match
            new Entry("", 5, Bytes("filed under the empty name")),
            new Entry("Long", 100000, LongText(100000)),
        };

        // Not found in the fixture.
        static readonly Entry[] Missing =
        {
            new Entry("Menu", 3), new Entry("Menu", 0), new Entry("Nowhere", 1), new Entry("Long", 2),
            new Entry("Menu", uint.MaxValue), new Entry("AÇÃO", 1),  // Ç and ç do not match
        };

        sealed class Entry
        {
            public readonly string Section;
            public readonly uint Id;
            public readonly byte[] Text;

            public Entry(string section, uint id, byte[] text = null)
            {
                Section = section;
                Id = id;
                Text = text;
            }

            public override string ToString() => $"(\"{Section}\", {Id})";
        }

        static int failures;
        static string folder;

        static int Main(string[] args)
        {
            folder = Path.Combine(Path.GetTempPath(), "talvane-csharp-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            try
            {
                WriteFixtures();
                if (args.Length == 1 && args[0] == "--without-library")
                {
                    Run(NoLibrary);
                    return Summary();
                }
                Run(FoundTexts);
                Run(MissingEntries);
                Run(LongTextsComeWhole);
                Run(TheLibraryCutsACopy);
                Run(Encodings);
                Run(WhatTheEncodingCannotHold);
                Run(FilesThatDoNotLoad);
                Run(DisposeTwice);
                Run(LookupsFromSeveralThreads);
                Run(DisposeWhileLookupsRun);
            }
            finally
            {
                Directory.Delete(folder, true);
            }
            return Summary();
        }

        static int Summary()
        {
            Console.WriteLine(failures == 0 ? "C# binding: all tests passed" : $"C# binding: {failures} failed");
            return failures == 0 ? 0 : 1;
        }

        static void FoundTexts()
        {
            using (Table table = Table.Load(Fixture("texts.txt")))
            {
                foreach (Entry entry in Found)
                {
                    Same(table.GetBytes(entry.Section, entry.Id), entry.Text, $"GetBytes{entry}");
                    Check(table.Get(entry.Section, entry.Id, "?") == Utf8.GetString(entry.Text), $"Get{entry}");
                    string text;
                    Check(table.TryGet(entry.Section, entry.Id, out text) && text == Utf8.GetString(entry.Text), $"TryGet{entry}");
                }
                Same(table.GetBytes(Bytes("menu"), 1), Bytes("Open"), "GetBytes with a byte[] section");
                Check(table.Encoding.WebName == "utf-8", $"the default Encoding is {table.Encoding.WebName}");
            }
        }

        static void MissingEntries()
        {
            using (Table table = Table.Load(Fixture("texts.txt")))
            {
                foreach (Entry entry in Missing)
                {
                    Check(table.GetBytes(entry.Section, entry.Id) == null, $"GetBytes{entry} is not null");
                    Check(table.Get(entry.Section, entry.Id) == null, $"Get{entry} is not null");
                    Check(table.Get(entry.Section, entry.Id, "?") == "?", $"Get{entry} with a default is not the default");
                    string text = "?";
                    Check(!table.TryGet(entry.Section, entry.Id, out text) && text == null, $"TryGet{entry} is not false and null");
                }
                Throws<ArgumentException>(() => table.Get("Me\0nu", 1), "a NUL in a section name");
                Throws<ArgumentNullException>(() => table.Get(null, 1), "a null section name");
            }
        }

        static void LongTextsComeWhole()
        {
            using (Table table = Table.Load(Fixture("texts.txt")))
            {
                foreach (uint length in LongLengths)
                    Same(table.GetBytes("Long", length), LongText(length), $"the text of {length} bytes");
            }
        }

        // What GetBytes relies on: the copy is cut to capacity-1 bytes and a
        // NUL, the result still says "found", and nothing after is touched.
        static void TheLibraryCutsACopy()
        {
            using (Table table = Table.Load(Fixture("texts.txt")))
            {
                TableHandle handle = HandleOf(table);
                byte[] buffer = Bytes("###########");
                int found = NativeMethods.GetResourceString(handle, Bytes("Messages\0"), 10, buffer, 8, Bytes("?\0"));
                Check(found == 1, $"a cut copy returned {found}");
                Same(buffer, Bytes("Are you\0###"), "the cut copy");
                found = NativeMethods.GetResourceString(handle, Bytes("Messages\0"), 11, buffer, 3, Bytes("none\0"));
                Check(found == 0, $"a cut default returned {found}");
                Same(buffer, Bytes("no\0 you\0###"), "the cut default");
            }
        }

        static void Encodings()
        {
            using (Table table = Table.Load(Fixture("latin-1.txt"), Latin1))
            {
                Check(table.Get("Ação", 1) == "Canção", "a Latin-1 table reads its text");
                Same(table.GetBytes("Ação", 1), Latin1.GetBytes("Canção"), "a Latin-1 section name");
            }
            using (Table table = Table.Load(Fixture("latin-1.txt")))
            {
                Check(table.GetBytes("Ação", 1) == null, "a UTF-8 table found a Latin-1 section by its UTF-8 name");
                Same(table.GetBytes(Latin1.GetBytes("Ação"), 1), Latin1.GetBytes("Canção"), "a section given as bytes");
            }
        }

        // A name the table's encoding cannot write must not be written as
        // another ("MenΩ" as "Men?" in CP1252), and a text that is not in the
        // encoding must not come back with U+FFFD in place of its bytes.
        static void WhatTheEncodingCannotHold()
        {
            using (Table table = Table.Load(Fixture("cp1252.txt"), Cp1252))
            {
                Check(table.Get("Men?", 1) == "the question mark's", "the CP1252 table does not read [Men?]");
                Throws<ArgumentException>(() => table.Get("MenΩ", 1), "Get(\"MenΩ\") on a CP1252 table");
                Throws<ArgumentException>(() => table.GetBytes("MenΩ", 1), "GetBytes(\"MenΩ\") on a CP1252 table");
                Throws<ArgumentException>(() => table.TryGet("MenΩ", 1, out _), "TryGet(\"MenΩ\") on a CP1252 table");
                Check(table.Get("Ação", 1) == "Canção", "the CP1252 table does not read [Ação]");
            }
            // Encoding.UTF8 itself replaces what it cannot write or read.
            foreach (Table table in new[] { Table.Load(Fixture("texts.txt")), Table.Load(Fixture("texts.txt"), Encoding.UTF8) })
            using (table)
            {
                Throws<ArgumentException>(() => table.Get("Men\uD800", 1), "a lone surrogate in a section name");
                Same(table.GetBytes("Bytes", 1), Latin1.GetBytes("café"), "GetBytes of a text that is not UTF-8");
                Throws<InvalidDataException>(() => table.Get("Bytes", 1), "Get of a text that is not UTF-8");
                Throws<InvalidDataException>(() => table.Get("Bytes", 1, "default"), "Get of a text that is not UTF-8, with a default");
                Throws<InvalidDataException>(() => table.TryGet("Bytes", 1, out _), "TryGet of a text that is not UTF-8");
            }
        }

        static void FilesThatDoNotLoad()
        {
            var cases = new[]
            {
                Tuple.Create(Path.Combine(folder, "missing.txt"), typeof(FileNotFoundException)),
                Tuple.Create(Path.Combine(folder, "no folder", "texts.txt"), typeof(FileNotFoundException)),
                Tuple.Create(folder, typeof(IOException)),  // there, but a folder
            };
            foreach (var c in cases)
            {
                string path = c.Item1;
                try
                {
                    Table.Load(path).Dispose();
                    Fail($"Load(\"{path}\") did not throw");
                }
                catch (IOException e)
                {
                    Check(e.GetType() == c.Item2, $"Load(\"{path}\") threw {e.GetType().Name}, not {c.Item2.Name}");
                    Check(e.Message.Contains("'" + path + "'"), $"the message does not name the path: {e.Message}");
                    var missing = e as FileNotFoundException;
                    Check(missing == null || missing.FileName == path, $"FileNotFoundException.FileName is {missing?.FileName}");
                }
            }
            Throws<ArgumentNullException>(() => Table.Load(null), "Load(null)");
        }

        // The first call into the library finds none: the exception says
        // what was looked for and where, not only "talvane".
        static void NoLibrary()
        {
            bool windows = Environment.OSVersion.Platform == PlatformID.Win32NT;
            string[] named = windows
                ? new[] { "Talvane.dll", AppDomain.CurrentDomain.BaseDirectory, "PATH", Environment.Is64BitProcess ? "64-bit" : "32-bit" }
                : new[] { "libtalvane.so", AppDomain.CurrentDomain.BaseDirectory, "LD_LIBRARY_PATH", "libtalvane.so.1", "dllmap" };
            try
            {
                Table.Load(Fixture("texts.txt")).Dispose();
                Fail("the library was found: this run needs a search path without it");
            }
            catch (DllNotFoundException e)
            {
                foreach (string name in named)
                    Check(e.Message.Contains(name), $"the message does not name {name}: {e.Message}");
                Check(e.InnerException is DllNotFoundException, "the runtime's own exception is not the inner one");
            }
        }

        static void DisposeTwice()
        {
            Table table = Table.Load(Fixture("texts.txt"));
            TableHandle handle = HandleOf(table);
            table.Dispose();
            table.Dispose();
            Check(handle.IsClosed, "the handle is not closed after Dispose");
            Throws<ObjectDisposedException>(() => table.Get("Menu", 1), "Get after Dispose");
        }

        static void LookupsFromSeveralThreads()
        {
            const int threads = 8;
            int wrong = 0;
            using (Table table = Table.Load(Fixture("texts.txt")))
            using (var start = new Barrier(threads))
            {
                var workers = Enumerable.Range(0, threads).Select(offset => new Thread(() =>
                {
                    start.SignalAndWait();
                    for (int round = 0; round < 200; round++)
                    {
                        Entry entry = Found[(round + offset) % Found.Length];
                        byte[] text = table.GetBytes(entry.Section, entry.Id);
                        if (text == null || !text.SequenceEqual(entry.Text) || table.GetBytes("Menu", 9) != null)
                            Interlocked.Increment(ref wrong);
                    }
                })).ToList();
                workers.ForEach(t => t.Start());
                workers.ForEach(t => t.Join());
            }
            Check(wrong == 0, $"{wrong} lookups on several threads went wrong");
        }

        // Lookups already in the library hold the SafeHandle; Dispose lets
        // them finish, and later lookups throw ObjectDisposedException.
        static void DisposeWhileLookupsRun()
        {
            const int threads = 8;
            int wrong = 0, stopped = 0;
            byte[] expected = LongText(100000);
            Table table = Table.Load(Fixture("texts.txt"));
            using (var running = new CountdownEvent(threads))
            {
                var workers = Enumerable.Range(0, threads).Select(_ => new Thread(() =>
                {
                    bool first = true;
                    try
                    {
                        while (true)
                        {
                            if (!table.GetBytes("Long", 100000).SequenceEqual(expected))
                                Interlocked.Increment(ref wrong);
                            if (first)
                                running.Signal();
                            first = false;
                        }
                    }
                    catch (ObjectDisposedException)
                    {
                        Interlocked.Increment(ref stopped);
                    }
                })).ToList();
                workers.ForEach(t => t.Start());
                running.Wait();
                table.Dispose();
                workers.ForEach(t => t.Join());
            }
            Check(wrong == 0 && stopped == threads, $"Dispose during lookups: {wrong} wrong, {stopped} of {threads} stopped");
        }

        static void WriteFixtures()
        {
            var texts = new MemoryStream();
            Action<byte[]> Add = bytes => texts.Write(bytes, 0, bytes.Length);
            Add(Bytes("[Menu]\n1=Open\n2=Save as...\n"));
            Add(Bytes("[Messages]\r\n10=Are you sure? (y/n)\r\n"));
            Add(Utf8.GetBytes("[Ação]\n1=Canção\n"));
            Add(Bytes("[]\n5=filed under the empty name\n"));
            Add(Bytes("[Bytes]\n1="));
            Add(Latin1.GetBytes("café\n"));  // not UTF-8
            Add(Bytes("[Long]\n"));
            foreach (uint length in LongLengths)
            {
                Add(Bytes(length + "="));
                Add(LongText(length));
                Add(Bytes("\n"));
            }
            File.WriteAllBytes(Fixture("texts.txt"), texts.ToArray());
            File.WriteAllBytes(Fixture("latin-1.txt"), Latin1.GetBytes("[Ação]\n1=Canção\n"));
            File.WriteAllBytes(Fixture("cp1252.txt"), Cp1252.GetBytes("[Men?]\n1=the question mark's\n[Ação]\n1=Canção\n"));
        }

        // A text of `length` letters whose every cut shows.
        static byte[] LongText(uint length)
        {
            var text = new byte[length];
            for (uint i = 0; i < length; i++)
                text[i] = (byte)(65 + (i * 7 + length) % 26);
            return text;
        }

        static TableHandle HandleOf(Table table)
        {
            var field = typeof(Table).GetField("handle", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            return (TableHandle)field.GetValue(table);
        }

        static string Fixture(string name) => Path.Combine(folder, name);
        static byte[] Bytes(string ascii) => Encoding.ASCII.GetBytes(ascii);

        static void Run(Action test)
        {
            try
            {
                test();
            }
            catch (Exception e)
            {
                Fail($"{test.Method.Name} threw {e}");
            }
        }

        static void Check(bool condition, string what)
        {
            if (!condition)
                Fail(what);
        }

        static void Same(byte[] got, byte[] expected, string what)
        {
            if (got == null || !got.SequenceEqual(expected))
                Fail($"{what}: got {(got == null ? "null" : got.Length + " bytes")}, expected {expected.Length} bytes");
        }

        static void Throws<E>(Action action, string what) where E : Exception
        {
            try
            {
                action();
                Fail($"{what} did not throw {typeof(E).Name}");
            }
            catch (E)
            {
            }
        }

        static void Fail(string what)
        {
            failures++;
            Console.Error.WriteLine("FAIL: " + what);
        }
    }
}
