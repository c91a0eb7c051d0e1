// Talvane.cs -- numbered texts from a Talvane resource file, for .NET and mono.
//
//     using (var texts = Talvane.Table.Load("texts.txt"))
//     {
//         string open = texts.Get("Menu", 1, "Open");   // the default when there is no entry
//         if (texts.TryGet("Menu", 2, out string save)) // false when there is none
//             Console.WriteLine(save);
//         byte[] raw = texts.GetBytes("Menu", 1);       // the bytes as filed, or null
//     }
//
// Add this file to the host's project, or reference Talvane.Net.dll from
// the NuGet package, which carries the native libraries too. It calls the
// native library by the name "talvane": Windows finds Talvane.dll beside
// the program (the DLL must be the one of the process's size: a 32-bit
// process loads only the 32-bit DLL), mono and .NET on Linux find
// libtalvane.so beside the program, on LD_LIBRARY_PATH or in the system's
// library folders. A system that has only libtalvane.so.1 (no development
// package) needs a mono <dllmap> from "talvane" to it; see docs/hosts.md.
//
// Texts are bytes in the file. A table has an Encoding (UTF-8 unless Load is
// told otherwise): section names are written in it, and Get reads texts
// with it. A name that the encoding cannot write, and a text that is not
// in it, throw: neither is replaced by a look-alike.

using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace Talvane
{
    /// <summary>The texts of one loaded resource file.</summary>
    /// <remarks>
    /// Lookups may run on several threads at once. Dispose may come from any
    /// thread: the handle is released after the lookups already running on
    /// it, and later lookups throw ObjectDisposedException.
    /// </remarks>
    public sealed class Table : IDisposable
    {
        // The first buffer of a lookup; most texts fit. A longer text comes
        // back cut, and the lookup asks again with a buffer twice as large.
        internal const uint FirstCapacity = 256;
        // The largest byte array that .NET makes.
        const uint LargestCapacity = 0x7FFFFFC7;

        readonly TableHandle handle;

        Table(TableHandle handle, string path, Encoding encoding)
        {
            this.handle = handle;
            Path = path;
            Encoding = encoding;
        }

        /// <summary>The file the texts were loaded from.</summary>
        public string Path { get; }

        /// <summary>How section names are written and texts read: the encoding the file was saved in.</summary>
        /// <remarks>
        /// A copy of the encoding given to Load that throws where that one
        /// might put a replacement: on a character it cannot write
        /// (<see cref="EncoderFallbackException"/>) and on bytes it cannot
        /// read (<see cref="DecoderFallbackException"/>).
        /// </remarks>
        public Encoding Encoding { get; }

        /// <summary>Loads a resource file whole; its texts are read as UTF-8.</summary>
        /// <exception cref="FileNotFoundException">There is no file at <paramref name="path"/>.</exception>
        /// <exception cref="IOException">The file is there but does not load.</exception>
        /// <exception cref="DllNotFoundException">The native library is not found; the message says where it was looked for.</exception>
        public static Table Load(string path)
        {
            return Load(path, new UTF8Encoding(false, true));
        }

        /// <summary>Loads a resource file whole; its texts are read in <paramref name="encoding"/>.</summary>
        /// <remarks>
        /// On .NET (Core, 5 and later) only UTF-8, UTF-16, UTF-32, ASCII and
        /// Latin-1 are built in; code pages such as 1252 need
        /// <c>Encoding.RegisterProvider(CodePagesEncodingProvider.Instance)</c>
        /// once before <c>Encoding.GetEncoding(1252)</c>. .NET Framework and
        /// mono have them all.
        /// </remarks>
        /// <exception cref="FileNotFoundException">There is no file at <paramref name="path"/>.</exception>
        /// <exception cref="IOException">
        /// The file is there but does not load: it cannot be read, is not a
        /// regular file, or is 4 GiB or more (the library does not tell which).
        /// </exception>
        /// <exception cref="DllNotFoundException">The native library is not found; the message says where it was looked for.</exception>
        public static Table Load(string path, Encoding encoding)
        {
            if (path == null)
                throw new ArgumentNullException(nameof(path));
            if (encoding == null)
                throw new ArgumentNullException(nameof(encoding));
            if (path.IndexOf('\0') >= 0)
                throw new ArgumentException("The path holds a NUL character.", nameof(path));
            Encoding strict = Strict(encoding);  // before the load, so that no failure strands a handle
            TableHandle handle;
            try
            {
                handle = NativeMethods.InitTalvane(path);
            }
            catch (DllNotFoundException e)
            {
                throw new DllNotFoundException(NativeMethods.NotFoundMessage(e.Message), e);
            }
            catch (ArgumentException e)  // a character the ANSI code page cannot write
            {
                throw new IOException($"Talvane cannot load the resource file '{path}': its name cannot be written in this system's ANSI code page.", e);
            }
            if (handle.IsInvalid)
            {
                handle.Dispose();
                // The library says only that the load failed; whether there
                // is anything at the path tells a missing file from the rest.
                if (!File.Exists(path) && !Directory.Exists(path))
                    throw new FileNotFoundException($"Talvane cannot load the resource file '{path}': there is no such file.", path);
                throw new IOException($"Talvane cannot load the resource file '{path}': it is unreadable, not a regular file, or 4 GiB or more.");
            }
            return new Table(handle, path, strict);
        }

        /// <summary>The text filed under (section, id) as bytes, or null when there is none.</summary>
        /// <remarks>A-Z match a-z in section names, and spaces around them do not count.</remarks>
        /// <exception cref="ArgumentException">
        /// <paramref name="section"/> holds a NUL, or a character that the
        /// table's Encoding cannot write (no section of the file can have it).
        /// </exception>
        public byte[] GetBytes(string section, uint id)
        {
            return Find(NameBytes(section), id);
        }

        /// <summary>The text filed under (section, id) as bytes, or null; the section name is given as bytes.</summary>
        public byte[] GetBytes(byte[] section, uint id)
        {
            if (section == null)
                throw new ArgumentNullException(nameof(section));
            return Find(section, id);
        }

        /// <summary>The text filed under (section, id), read in the table's Encoding, or <paramref name="defaultText"/>.</summary>
        /// <exception cref="ArgumentException">As for <see cref="GetBytes(string, uint)"/>.</exception>
        /// <exception cref="InvalidDataException">
        /// The text's bytes are not in the table's Encoding (a file saved in
        /// another); <see cref="GetBytes(string, uint)"/> gives them as they are.
        /// </exception>
        public string Get(string section, uint id, string defaultText = null)
        {
            string text;
            return TryGet(section, id, out text) ? text : defaultText;
        }

        /// <summary>
        /// Looks up the text filed under (section, id): true and the text,
        /// read in the table's Encoding, when there is one; false and null
        /// when there is none.
        /// </summary>
        /// <exception cref="ArgumentException">As for <see cref="GetBytes(string, uint)"/>.</exception>
        /// <exception cref="InvalidDataException">As for <see cref="Get"/>.</exception>
        public bool TryGet(string section, uint id, out string text)
        {
            byte[] bytes = GetBytes(section, id);
            if (bytes == null)
            {
                text = null;
                return false;
            }
            try
            {
                text = Encoding.GetString(bytes);
            }
            catch (DecoderFallbackException e)
            {
                throw new InvalidDataException($"The text [{section}] {id} in '{Path}' is not {Encoding.WebName}; GetBytes gives its bytes as they are.", e);
            }
            return true;
        }

        /// <summary>Gives the texts back to the library. Disposing again does nothing.</summary>
        public void Dispose()
        {
            handle.Dispose();
        }

        // The encoding with exceptions where it had replacements: a "?" for
        // a name would find another section, and U+FFFD would hide a text.
        static Encoding Strict(Encoding encoding)
        {
            var strict = (Encoding)encoding.Clone();
            strict.EncoderFallback = EncoderFallback.ExceptionFallback;
            strict.DecoderFallback = DecoderFallback.ExceptionFallback;
            return strict;
        }

        byte[] NameBytes(string section)
        {
            if (section == null)
                throw new ArgumentNullException(nameof(section));
            if (section.IndexOf('\0') >= 0)
                throw new ArgumentException("The section name holds a NUL character.", nameof(section));
            try
            {
                return Encoding.GetBytes(section);
            }
            catch (EncoderFallbackException e)
            {
                throw new ArgumentException($"The section name \"{section}\" holds a character that {Encoding.WebName} cannot write, so no section of '{Path}' has this name.", nameof(section), e);
            }
        }

        byte[] Find(byte[] name, uint id)
        {
            if (Array.IndexOf(name, (byte)0) >= 0)
                throw new ArgumentException("The section name holds a NUL byte.", "section");
            if (handle.IsClosed)
                throw new ObjectDisposedException(nameof(Table), $"The table of '{Path}' is disposed.");
            byte[] section = new byte[name.Length + 1];  // NUL-terminated
            Array.Copy(name, section, name.Length);
            uint capacity = FirstCapacity;
            while (true)
            {
                byte[] buffer = new byte[capacity];
                // Passing the SafeHandle holds it for the call: a Dispose on
                // another thread waits to release it until the call is over.
                if (NativeMethods.GetResourceString(handle, section, id, buffer, capacity, null) == 0)
                    return null;
                // The copy ends at its NUL. Texts hold no NUL, so a copy short
                // of capacity-1 bytes is whole; a full one may have been cut.
                int length = Array.IndexOf(buffer, (byte)0);
                if (length < capacity - 1 || capacity == LargestCapacity)
                {
                    byte[] text = new byte[length];
                    Array.Copy(buffer, text, length);
                    return text;
                }
                capacity = capacity > LargestCapacity / 2 ? LargestCapacity : capacity * 2;
            }
        }
    }

    /// <summary>A handle from InitTalvane, released once by ReleaseTalvane.</summary>
    internal sealed class TableHandle : SafeHandle
    {
        public TableHandle() : base(IntPtr.Zero, true)
        {
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }

        protected override bool ReleaseHandle()
        {
            NativeMethods.ReleaseTalvane(handle);
            return true;
        }
    }

    /// <summary>The library's three functions, as include/talvane.h declares them.</summary>
    internal static class NativeMethods
    {
        // "talvane": Talvane.dll on Windows (names are not case-sensitive
        // there), libtalvane.so elsewhere. The exports are cdecl on 32-bit
        // Windows too.
        const string Library = "talvane";

        // The path goes to the system's byte (ANSI) file functions: in the
        // ANSI code page on Windows, in UTF-8 elsewhere. No best-fit
        // look-alikes: a character the code page lacks fails the load.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        internal static extern TableHandle InitTalvane([MarshalAs(UnmanagedType.LPStr)] string path);

        // Section and texts are bytes: NUL-terminated arrays, pinned for the call.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern int GetResourceString(TableHandle handle, [In] byte[] section, uint id,
                                                     [Out] byte[] buffer, uint capacity, [In] byte[] defaultText);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern void ReleaseTalvane(IntPtr handle);

        // What a host is told when the runtime finds no library by the name
        // "talvane": the file it wanted, where it looked, what to do, and
        // what the runtime said (mono says only the name).
        internal static string NotFoundMessage(string runtimeMessage)
        {
            string program = AppDomain.CurrentDomain.BaseDirectory;
            string size = Environment.Is64BitProcess ? "64-bit" : "32-bit";
            if (Environment.OSVersion.Platform == PlatformID.Win32NT)
                return $"Talvane's native library is not found: the {size} Talvane.dll was looked for beside the program ({program}), " +
                       "in the system folders and on PATH. Put the DLL of the process's size beside the program " +
                       $"(the NuGet package has it in runtimes\\win-{(Environment.Is64BitProcess ? "x64" : "x86")}\\native\\). " +
                       $"The runtime said: {runtimeMessage}";
            string searchPath = Environment.GetEnvironmentVariable("LD_LIBRARY_PATH");
            return $"Talvane's native library is not found: libtalvane.so ({size}) was looked for beside the program ({program}), " +
                   $"on LD_LIBRARY_PATH ({(string.IsNullOrEmpty(searchPath) ? "not set" : searchPath)}) and in the system's library folders. " +
                   "The libtalvane.so link comes with the development files (libtalvane-dev); where only libtalvane.so.1 is installed, " +
                   "map \"talvane\" to it: under mono with <dllmap dll=\"talvane\" target=\"libtalvane.so.1\"/> in <program>.exe.config, " +
                   "under .NET with NativeLibrary.SetDllImportResolver. The NuGet package has libtalvane.so in runtimes/linux-x64/native/, " +
                   "where .NET finds it and mono does not: under mono, put it beside the program. " +
                   $"The runtime said: {runtimeMessage}";
        }
    }
}
