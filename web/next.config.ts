import type { NextConfig } from "next";

// The interface ships inside the native program as a static export: no server,
// no image optimisation, every route a plain .html file.
const nextConfig: NextConfig = {
  output: "export",
  images: { unoptimized: true },
  reactStrictMode: true,
  poweredByHeader: false,
};

export default nextConfig;
