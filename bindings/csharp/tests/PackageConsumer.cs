// A program that uses the NuGet package as a .NET user's would: built
// against the unpacked package's lib/net462/Talvane.Net.dll alone, and run
// with that assembly and the package's native library beside it
// (.ci/steps/nuget.sh):
//
//     mcs -r:PACKAGE/lib/net462/Talvane.Net.dll -out:APP/PackageConsumer.exe bindings/csharp/tests/PackageConsumer.cs
//     mono APP/PackageConsumer.exe examples/resources.txt 1.0.0.1
//
// Prints the text [Messages] 10 of the file; anything unexpected goes to
// stderr, with exit code 1.

using System;
using System.IO;
using Talvane;

static class PackageConsumer
{
    static int Main(string[] args)
    {
        string path = args[0], version = args[1];
        var assembly = typeof(Table).Assembly.GetName();
        if (assembly.Name != "Talvane.Net" || assembly.Version.ToString() != version)
            return Wrong($"the binding is {assembly.Name} {assembly.Version}, not Talvane.Net {version}");
        using (Table texts = Table.Load(path))
        {
            if (texts.TryGet("Messages", 11, out string none) || none != null || texts.Get("Messages", 11, "-") != "-")
                return Wrong("[Messages] 11 is not missing");
            if (!texts.TryGet("Messages", 10, out string text))
                return Wrong("no [Messages] 10");
            Console.WriteLine(text);
        }
        try
        {
            Table.Load(path + ".missing").Dispose();
            return Wrong("a missing file loaded");
        }
        catch (FileNotFoundException)
        {
        }
        return 0;
    }

    static int Wrong(string what)
    {
        Console.Error.WriteLine("PackageConsumer: " + what);
        return 1;
    }
}
