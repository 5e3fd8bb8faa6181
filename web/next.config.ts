import type { NextConfig } from "next";

// The interface ships inside the native program as a static export: no server,
// no image optimisation, every route a plain .html file.
const nextConfig: NextConfig = {
  output: "export",
  images: { unoptimized: true },
  reactStrictMode: true,
  poweredByHeader: false,
  // The build type-checks nothing: the type check is scripts/check's (`npm run
  // typecheck`, over the same sources and the tests besides), which the test
  // command runs first. The build's own check went over the same files again
  // and took half of a fresh build.
  typescript: { ignoreBuildErrors: true },
  experimental: {
    // The build keeps its compile cache for the next build in this tree, but
    // not in a CI run, whose fresh clone builds once: writing the cache took a
    // third of that build.
    turbopackFileSystemCacheForBuild: !process.env.CI,
  },
};

export default nextConfig;
